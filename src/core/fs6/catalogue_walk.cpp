// The bounded tree walk and the chain check of the catalogue view.
#include "core/fs6/catalogue_walk.h"

#include <algorithm>
#include <cctype>

namespace kadexa::fs6 {

namespace {

// Path bytes 1 to 96 of Info, well clear of the type byte at 127.
constexpr std::size_t kMaxInfoPath = 96;
constexpr std::size_t kMaxDirPath = 95;
constexpr std::size_t kLineChars = 26;

bool contains_print_screen(const std::string& path) {
    std::string lower = path;
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF, which plain char can give for bytes above 0x7F.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("printscreen") != std::string::npos;
}

// The test is case-sensitive: with hidden_s_only set, a hidden "SETUP" is listed and a hidden
// "setup" is not.
bool listed(const KDX6_DirTable& node, bool hidden_s_only) {
    return !(hidden_s_only && is_hidden(node) && node.Name[0] != 'S');
}

std::uint32_t uat_size(const Tables& t) {
    return static_cast<std::uint32_t>(t.UnitAllocTable.size());
}

}  // namespace

// Follows UnitCount links, each table slot holding the next unit and 0 ending the chain. With a
// count of 3, 5 -> 6 -> 7 -> 0 passes with last unit 7, while 5 -> 6 -> 0 is a Length fault. The
// node must be a valid index into Dir.
ChainCheck check_chain(const Tables& t, std::uint32_t node, std::vector<std::uint8_t>& seen) {
    ChainCheck c;
    const KDX6_DirTable& e = t.Dir[node];
    std::uint32_t u = e.FirstUnit;
    for (std::uint32_t i = 0; i < e.UnitCount; ++i) {
        if (u == 0) {
            c.fault = ChainFault::Length;
            return c;
        }
        // Must precede the indexing below: u comes from the table itself and can be any number.
        if (u >= t.N || u >= uat_size(t)) {
            c.fault = ChainFault::PastTable;
            return c;
        }
        // The marks are shared by all chains of one walk, so a unit met again, in another file or
        // in the same chain, counts as a duplicate. The walk still goes on to check the length.
        if (seen.size() < uat_size(t)) seen.resize(uat_size(t), 0);
        if (seen[u] != 0) c.duplicate = true;
        seen[u] = 1;
        c.last_unit = u;
        // A chain longer than the card runs into a shared unit first; the count bounds it.
        u = t.UnitAllocTable[u];
    }
    // The count is used up but a link remains: count 2 on 5 -> 6 -> 7 ends here with u = 7.
    if (u != 0) {
        c.fault = ChainFault::Length;
        c.last_unit = 0;
    }
    return c;
}

KDX_FatData file_entry(const KDX6_DirTable& node, std::uint32_t id, const std::string& path) {
    KDX_FatData f;
    f.Kind = 2;
    f.Attribute = node.SpareByte;
    std::string_view rest = node_name(node);
    // The node name holds up to three lines parted by LF. "PUMP\nV2" gives Name "PUMP", Version
    // "V2" and an empty VersionExt. Characters past 26 in a line are dropped, not carried to the
    // next.
    for (FatText* line : {&f.Name, &f.Version, &f.VersionExt}) {
        const std::size_t lf = rest.find('\n');
        *line = catalogue::make_fat_text(rest.substr(0, std::min(lf, kLineChars)));
        rest = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);
    }
    f.Start = node.FirstUnit;
    f.Sectors = node.UnitCount;
    f.NodeId = static_cast<std::int32_t>(id);
    // Byte 0 and byte 127 keep the hidden mark and the type byte, so that the entry installs
    // again as it was.
    f.Info[0] = is_hidden(node) ? 1 : 0;
    const std::size_t n = std::min(path.size(), kMaxInfoPath);
    std::copy_n(path.begin(), n, f.Info.begin() + 1);
    f.Info[127] = node.TypeByte;
    // Tests the whole path, not the part cut to fit Info.
    f.PrintFlag = contains_print_screen(path) ? 1 : 0;
    return f;
}

// Walks with an explicit stack instead of recursion, so a deep or damaged tree cannot exhaust the
// call stack. Node 0 is the start.
CatalogueListing catalogue_walk(const Tables& t, bool hidden_s_only) {
    CatalogueListing out;
    if (t.Dir.empty()) return out;
    const std::uint32_t m = t.M();
    std::vector<std::uint8_t> visited(m, 0), seen;
    struct Step {
        std::uint32_t node, from;
        std::string path;  // of the node's directory
    };
    // Depth first, children before the next sibling, as the catalogue lists them.
    std::vector<Step> stack{{0, 0, {}}};
    bool first = true;
    while (!stack.empty() && out.tree_errors < 2) {
        Step s = std::move(stack.back());
        stack.pop_back();
        if (s.node >= m) {
            out.links.push_back({LinkFault::PastTable, s.from, s.node});
            out.tree_errors = 2;
            break;
        }
        // In a sound tree a node is reached by one link only. Stopping here also limits the walk
        // to m nodes.
        if (visited[s.node] != 0) {
            out.links.push_back({LinkFault::Cycle, s.from, s.node});
            out.tree_errors = 2;
            break;
        }
        visited[s.node] = 1;
        // Each node after the first raises the count and a file or directory lowers it again, so a
        // sound tree stays at 0. One node of another kind leaves 1; a second makes 2 and ends the
        // walk.
        if (!first) ++out.tree_errors;
        first = false;
        const KDX6_DirTable& x = t.Dir[s.node];
        std::string own = s.path;
        const Kind kind = kind_of(x);
        if (kind == kFile || kind == kDirectory) {
            // Node 0 is not raised first, so the test keeps the unsigned count from wrapping below
            // 0.
            out.tree_errors = out.tree_errors > 0 ? out.tree_errors - 1 : 0;
        } else if (s.node != 0) {
            // Neither file nor directory: the raised count stays.
            if (out.tree_errors >= 2) break;
        }
        // A hidden file left out here has its chain unchecked too, but its siblings are still
        // walked.
        if (kind == kFile && listed(x, hidden_s_only)) {
            KDX_FatData e = file_entry(x, s.node, s.path);
            const ChainCheck c = check_chain(t, s.node, seen);
            if (c.fault != ChainFault::None || c.duplicate) out.chains.push_back({s.node, c});
            out.entries.push_back(std::move(e));
        } else if (kind == kDirectory) {
            if (!own.empty()) own += '\\';
            own += node_name(x);
            if (own.size() > kMaxDirPath) own.resize(kMaxDirPath);
        }
        // The walk goes on only where the count allows it, as the recursion it replaces did.
        if (x.NextID != 0) stack.push_back({x.NextID, s.node, s.path});
        // A FirstChild in a file node is ignored; node 0 may have children whatever its kind.
        const bool has_children = kind == kDirectory || s.node == 0;
        if (has_children && x.FirstChild != 0)
            stack.push_back({x.FirstChild, s.node, kind == kDirectory ? own : s.path});
    }
    return out;
}

std::uint64_t dirty_units(const Tables& t, std::uint32_t node) {
    std::uint64_t units = 0;
    const std::uint32_t m = t.M();
    std::vector<std::uint8_t> visited(m, 0);
    std::vector<std::uint32_t> stack{node};
    while (!stack.empty()) {
        const std::uint32_t x = stack.back();
        stack.pop_back();
        // Bad or repeated links are skipped silently here, so the sum stays finite and no node is
        // counted twice.
        if (x >= m || visited[x] != 0) continue;
        visited[x] = 1;
        const KDX6_DirTable& e = t.Dir[x];
        if (kind_of(e) == kFile && e.DataDirty != 0) units += e.UnitCount;
        if (e.NextID != 0) stack.push_back(e.NextID);
        if (kind_of(e) != kFile && e.FirstChild != 0) stack.push_back(e.FirstChild);
    }
    return units;
}

}  // namespace kadexa::fs6
