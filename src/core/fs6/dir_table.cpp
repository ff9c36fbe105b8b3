// The directory table's format.
#include "core/fs6/dir_table.h"

#include <algorithm>

namespace kadexa::fs6 {

namespace {

// Turns directory nodes into 256-byte big-endian entries and back. The low two bits of the first
// byte give the kind, and the kind decides what later bytes mean: offset 12 starts a file's
// FirstUnit, while a directory has FirstChild at 14. decode_dir_unit fills the node vector one
// unit at a time, initialize_directory builds a fresh one, and encode_dir_table writes the nodes
// into an image and uses their dirty flags to tell its caller which units to program. Entry 0 has
// a layout of its own, so both directions treat the root apart from other nodes.
void put16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

void put32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    put16(b, at, static_cast<std::uint16_t>(v >> 16));
    put16(b, at + 2, static_cast<std::uint16_t>(v));
}

std::uint16_t get16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}

std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{get16(b, at)} << 16 | get16(b, at + 2);
}

constexpr std::size_t kNameAt = 18;
constexpr std::size_t kNoteAt = kNameAt + kNameBytes;

void put_texts(const KDX6_DirTable& e, std::span<std::uint8_t> out) {
    std::copy(e.Name.begin(), e.Name.end(), out.begin() + kNameAt);
    std::copy(e.Note.begin(), e.Note.end(), out.begin() + kNoteAt);
}

void get_texts(std::span<const std::uint8_t> in, KDX6_DirTable& e) {
    std::copy_n(in.begin() + kNameAt, kNameBytes, e.Name.begin());
    std::copy_n(in.begin() + kNoteAt, kNoteBytes, e.Note.begin());
}

}  // namespace

void encode_entry(const KDX6_DirTable& e, std::span<std::uint8_t> out) {
    out = out.first(kEntryBytes);
    // Clearing first lets the branches below skip what their kind lacks; a reused buffer would
    // otherwise leave old bytes in the entry.
    std::fill(out.begin(), out.end(), 0);
    out[0] = e.Attr;
    const Kind k = kind_of(e);
    if (k == kRoot) {
        put16(out, 2, e.ParentID);
        put32(out, 4, e.Marker);
        put16(out, 14, e.FirstChild);
        put16(out, 16, e.ChildCount);
        put16(out, 18, e.DirSectors);
        put16(out, 20, e.UsedNodes);
        put16(out, 22, e.FreeNodeHead);
        put32(out, 24, e.FreeUnitHead);
        put32(out, 28, e.FreeUnitCount);
        return;
    }
    if (k != kFree) put16(out, 2, e.ParentID);
    put16(out, 4, e.PrevID);
    put16(out, 6, e.NextID);
    put_texts(e, out);
    if (k == kFile) {
        out[1] = e.TypeByte;
        put32(out, 8, e.VersionNo);
        put32(out, 12, e.FirstUnit);
        put16(out, 16, e.UnitCount);
        put32(out, 242, e.SpareWord);
        out[255] = e.SpareByte;
        return;
    }
    if (k == kDirectory) put32(out, 8, e.VersionNo);
    put16(out, 14, e.FirstChild);
    put16(out, 16, e.ChildCount);
}

bool is_root_entry(std::span<const std::uint8_t> in) {
    // Attr must be exactly 7, so kind 3 alone is not enough. The size test comes first because the
    // other two read the bytes.
    return in.size() >= kEntryBytes && in[0] == 7 && get32(in, 4) == kMarker;
}

KDX6_DirTable decode_entry(std::span<const std::uint8_t> in, bool root) {
    KDX6_DirTable e;
    if (in.size() < kEntryBytes) return e;
    const std::uint8_t attr = in[0];
    const Kind k = static_cast<Kind>(attr & 3);
    // Chosen by position, not by the kind bits: the caller vouches for entry 0, and
    // decode_dir_unit does so through is_root_entry.
    if (root) {
        e.Attr = attr;
        e.ParentID = get16(in, 2);
        e.Marker = get32(in, 4);
        e.FirstChild = get16(in, 14);
        e.ChildCount = get16(in, 16);
        e.DirSectors = get16(in, 18);
        e.UsedNodes = get16(in, 20);
        e.FreeNodeHead = get16(in, 22);
        e.FreeUnitHead = get32(in, 24);
        e.FreeUnitCount = get32(in, 28);
        return e;
    }
    // Root bits anywhere but in entry 0 give an empty node, so the table cannot gain a second
    // root.
    if (k == kRoot) return e;
    e.Attr = attr;
    e.PrevID = get16(in, 4);
    e.NextID = get16(in, 6);
    if (k == kFree) return e;
    e.ParentID = get16(in, 2);
    e.VersionNo = get32(in, 8);
    get_texts(in, e);
    if (k == kDirectory) {
        e.FirstChild = get16(in, 14);
        e.ChildCount = get16(in, 16);
        return e;
    }
    e.TypeByte = in[1];
    e.FirstUnit = get32(in, 12);
    e.UnitCount = get16(in, 16);
    e.SpareByte = in[255];
    return e;
}

DirUnitRead decode_dir_unit(std::span<const std::uint8_t> unit, std::uint32_t u,
                            std::vector<KDX6_DirTable>& dir) {
    if (unit.size() != kUnitBytes) return DirUnitRead::bad_size;
    // Tested before a node is stored, so a refused unit leaves dir as it was.
    if (u == 0 && !is_root_entry(unit)) return DirUnitRead::bad_root;
    for (std::uint32_t i = 0; i < kEntriesPerDirUnit; ++i) {
        // Slot 5 of unit 2 is node 517. The product is 64-bit so that a large u cannot wrap.
        const std::uint64_t e = std::uint64_t{u} * kEntriesPerDirUnit + i;
        if (e >= dir.size()) break;
        dir[e] = decode_entry(unit.subspan(std::size_t{i} * kEntryBytes, kEntryBytes), e == 0);
    }
    return DirUnitRead::ok;
}

void initialize_directory(Tables& t) {
    const std::uint32_t m = t.M();
    std::fill(t.Dir.begin(), t.Dir.end(), KDX6_DirTable{});
    KDX6_DirTable& r = t.root();
    r.Attr = 7;
    r.ParentID = 0xFFFF;
    r.Marker = kMarker;
    r.FirstChild = 1;
    r.ChildCount = 1;
    r.DirSectors = static_cast<std::uint16_t>(t.D());
    r.UsedNodes = 2;
    r.FreeNodeHead = m > 2 ? 2 : 0;
    // Free units start right after the directory. With N = 32768, D is 12 and T is 3, so the head
    // is unit 12 and the count below is 32753. A head of 0 means no free unit.
    r.FreeUnitHead = t.N - t.T() > t.D() ? t.D() : 0;
    r.FreeUnitCount = t.N - t.D() - t.T();
    KDX6_DirTable& sys = t.Dir[1];
    sys.Attr = kFile | kHiddenBit;
    set_name(sys.Name, "SYSTEM");
    // The list stops where 16-bit links end.
    const std::uint32_t last = std::min(m - 1, kMaxLinkableID);
    for (std::uint32_t e = 2; e <= last; ++e) {
        t.Dir[e].PrevID = static_cast<std::uint16_t>(e == 2 ? 0 : e - 1);
        t.Dir[e].NextID = static_cast<std::uint16_t>(e == last ? 0 : e + 1);
    }
    // Every flag is set so that the next encode_dir_table reports each unit of the directory.
    for (KDX6_DirTable& e : t.Dir) e.DataDirty = e.EntryDirty = 1;
}

std::vector<std::uint32_t> encode_dir_table(Tables& t, std::vector<std::uint8_t>& image) {
    image.assign(std::size_t{t.D()} * kUnitBytes, 0);
    std::vector<std::uint32_t> changed;
    const std::size_t m = std::min<std::size_t>(t.M(), image.size() / kEntryBytes);
    for (std::size_t e = 0; e < m; ++e) {
        KDX6_DirTable& node = t.Dir[e];
        const auto u = static_cast<std::uint32_t>(e / kEntriesPerDirUnit);
        // Nodes come in index order, so comparing with the last unit pushed is enough to list a
        // unit once.
        if ((node.DataDirty || node.EntryDirty) && (changed.empty() || changed.back() != u))
            changed.push_back(u);
        // Clean nodes are encoded too, because the image was zeroed above and units are written
        // whole.
        encode_entry(node, std::span(image).subspan(e * kEntryBytes, kEntryBytes));
        node.DataDirty = node.EntryDirty = 0;
        node.SourceSector = 0;
    }
    return changed;
}

}  // namespace kadexa::fs6
