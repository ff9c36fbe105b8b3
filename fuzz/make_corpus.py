#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/.

The seeds are small well-formed files (and a few near misses) of each format, so the
fuzzers start from inputs that reach deep into the readers. Run from anywhere:
    python3 fuzz/make_corpus.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def rotr(b, r):
    r %= 8
    return ((b >> r) | (b << (8 - r))) & 0xFF


def scramble(data, key):
    r, k = key >> 4, key & 0x0F
    return bytes((rotr(b, r) + k) & 0xFF for b in data)


def check_pair(data):
    s = x = 0
    for b in data:
        s = (s + b) & 0xFF
        x ^= b
    return s, x


def image_check(data):
    s = x = 0
    for p, b in enumerate(data, 1):
        s = (s + b + p) & 0xFF
        x = ((x ^ b) + p) & 0xFF
    return s << 8 | x


class Bn:
    def __init__(self):
        self.out = bytearray()
        self.h = 0
        # The reader keeps one 7-byte header buffer; a short header leaves byte 6 as it was.
        self.hdr = bytearray(7)

    def record(self, rtype, plain, key=0x35, sector=0, long_form=False):
        t = 0xD0 + rtype
        n = len(plain) - 1
        if long_form:
            hdr = bytes([t, (t ^ 0xFF) + 1, sector >> 8, sector & 0xFF, key, n >> 8, n & 0xFF])
        else:
            hdr = bytes([t, t ^ 0xFF, sector & 0xFF, key, n >> 8, n & 0xFF])
        if rtype == 0:
            self.h = len(hdr)
        self.hdr[: len(hdr)] = hdr
        stored = scramble(plain, key)
        s, x = check_pair(stored + bytes(self.hdr[: self.h]))
        self.out += hdr + stored + bytes([s, x])
        return self


def fat_entry(kind, name, start, sectors, info=b"", type_byte=0):
    e = bytearray(212)
    e[0], e[1] = kind, 0x01
    e[2:2 + len(name)] = name
    e[28:33] = b"V1.00"
    e[80:84] = struct.pack(">HH", start, sectors)
    e[85:85 + len(info)] = info
    e[84 + (29 if kind == 1 else 127)] = type_byte  # the old layout keeps it at Info 29
    return bytes(e)


def catalogue(entries, signature=b"\xA1\x1E"):
    size = 108 + 212 * min(len(entries), 151)
    if len(entries) > 151:
        size = 32768 + 212 * (len(entries) - 151)
    b = bytearray(size)
    b[0:2] = signature
    b[2:4] = b"\x02\x00"
    b[106:108] = struct.pack(">H", len(entries))
    for i, e in enumerate(entries, 1):
        at = 108 + (i - 1) * 212 if i <= 151 else 32768 + (i - 152) * 212
        b[at:at + 212] = e
    return bytes(b)


def bn_file(image, cat, junk=b"", long_header=False, long_sectors=False, spoil_check=0):
    header = struct.pack(">IH", len(image) - 1, (image_check(image) + spoil_check) & 0xFFFF)
    header += b"\x01\x02\x03\x04\x05\x06\x07\x08" + bytes(128)
    bn = Bn()
    bn.out += junk
    bn.record(0, header, key=0x23, long_form=long_header)
    bn.record(1, image, key=0x4B, long_form=long_sectors)
    bn.record(9, cat, key=0x6E)
    return bytes(bn.out)


def write(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def bn_seeds():
    image = bytes(range(32))
    system = fat_entry(2, b"SYSTEM", 0, 1, b"Root\\System")
    big5 = fat_entry(2, b"BMW", 0, 1, "寶馬\\E90".encode("cp950"), 0x42)
    old = fat_entry(1, b"FORD", 0, 1, "福特".encode("cp950"), 0x07)
    write("bn_decode", "minimal.bn", bn_file(image, catalogue([system])))
    write("bn_decode", "junk_prefix.bn", bn_file(image, catalogue([system]), junk=b"\x00" * 6))
    write("bn_decode", "long_forms.bn",
          bn_file(image, catalogue([system]), long_header=True, long_sectors=True))
    write("bn_decode", "short_header_long_sectors.bn",
          bn_file(image, catalogue([system]), long_sectors=True))
    write("bn_decode", "legacy_texts.bn", bn_file(image, catalogue([system, big5, old], b"\x55\xAA")))
    write("bn_decode", "wrong_check_value.bn", bn_file(image, catalogue([system]), spoil_check=1))
    header = struct.pack(">IH", len(image) - 1, image_check(image)) + bytes(136)
    bn = Bn().record(0, header, key=0x11)
    bn.out += b"\xD5\x2A"  # a tag pair of an unknown record type
    bn.record(1, image, key=0x22, sector=0).record(9, catalogue([system]), key=0x33)
    write("bn_decode", "unknown_type_between.bn", bytes(bn.out))
    # A sector record for sector 0xFFFF before the header places no bytes: the image must not
    # be sized by its position.
    far = bytes.fromhex("d12fffff000000000000")
    write("bn_decode", "far_sector_before_header.bn", far + bn_file(image, catalogue([system])))
    write("bn_decode", "rotation_nine.bn", bytes(Bn().record(0, bytes(14), key=0x91).out))


def srec_line(rtype, address, data):
    digits = {1: 4, 2: 6, 3: 8}[rtype]
    body = bytes.fromhex(f"{address:0{digits}X}") + data
    count = len(body) + 1
    chk = (~(count + sum(body))) & 0xFF
    return f"S{rtype}{count:02X}{body.hex().upper()}{chk:02X}"


def srec_seeds():
    data = bytes(range(48))
    for rtype in (1, 2, 3):
        lines = ["S00600004844521B"]
        for at in range(0, len(data), 16):
            lines.append(srec_line(rtype, 0x100 + at, data[at:at + 16]))
        lines.append({1: "S9030000FC", 2: "S804000000FB", 3: "S70500000000FA"}[rtype])
        write("srecord", f"s{rtype}.hx", ("\n".join(lines) + "\n").encode())
    write("srecord", "header_only.hx", b"S00600004844521B\r\nS9030000FC\r\n")
    write("srecord", "two_sectors.hx",
          (srec_line(3, 0x1FFF0, bytes(16)) + "\r\n" + srec_line(1, 0, b"\x01") + "\r").encode())
    write("srecord", "bad_checksums.hx", b"S1050000AABB00\nS2060100001122FF\n")


def bn2_entry(path, second, data, kind=1, type_a=0x10, version=3, type_b=0x20):
    return (b"\x00\x00" + struct.pack(">I", len(data)) + bytes([kind, type_a, version, type_b])
            + path + b"\x00" + second + b"\x00" + data)


def bn2(entries, version=4, count=None):
    n = len(entries) if count is None else count
    return b"KorvBN2" + bytes([version]) + struct.pack(">H", n) + b"\xDE\xAD\xBE\xEF" + b"".join(entries)


def bn2_seeds():
    a = bn2_entry(b"BMW\\E90\\BMW\nV12.5\nEXT", b"src\\file.bin", bytes(40))
    b = bn2_entry(b"delete_list", b"", b"A\\x.dat\x00B\\y.dat\x00\x00", type_b=0x01)
    c = bn2_entry(b"root.dat", b"", b"\x01\x02\x03")
    write("bn2_parse", "three_entries.bn2", bn2([b, a, c]))
    write("bn2_parse", "one_entry.bn2", bn2([c]))
    write("bn2_parse", "no_entries.bn2", bn2([]))
    write("bn2_parse", "version_5.bn2", bn2([c], version=5))
    write("bn2_parse", "count_too_high.bn2", bn2([c], count=2))


def catalogue_seeds():
    entries = [fat_entry(2, b"SYSTEM", 0, 12, b"System"),
               fat_entry(2, b"BMW", 12, 30, "寶馬\\E90".encode("cp950"), 0x42),
               fat_entry(1, b"TOYOTA", 42, 8, "トヨタ".encode("cp932"), 0x09)]
    write("catalogue_block", "three_entries.fat", catalogue(entries))
    write("catalogue_block", "signature_55aa.fat", catalogue(entries[:1], b"\x55\xAA"))
    write("catalogue_block", "empty.fat", catalogue([]))
    many = [fat_entry(2, f"E{i}".encode(), i, 1) for i in range(1, 154)]
    write("catalogue_block", "past_the_jump.fat", catalogue(many))


def framed(payload):
    return bytes(payload) + bytes([sum(payload) & 0xFF])


CARD_ID = bytes([0x00, 0x00, 0x00, 0x07, 0x00, 0x01, 0x2C, 0x5A])


def identify_answer(type_byte=None, ext=None):
    """The identify answer: length, 0xC0, the eight ID bytes, [type], [4-byte size], sum."""
    body = bytes([0x8A if type_byte is not None else 0x89, 0xC0]) + CARD_ID
    if type_byte is not None:
        body += bytes([type_byte])
    if ext is not None:
        body += struct.pack(">I", ext)
    return framed(body)


def receive_input(previous_generation, sector, answers):
    """Byte 0 the generation left from an earlier card, byte 1 the sector to read, then one
    answer per write of the program, each behind its 16-bit big-endian length."""
    out = bytes([previous_generation, sector])
    for a in answers:
        out += struct.pack(">H", len(a)) + a
    return out


def receive_seeds():
    gen3 = identify_answer(0x84)
    sector = [bytes((i * 7 + k) & 0xFF for i in range(4096)) for k in range(16)]
    # Detection reads the catalogue: a whole sector is the header's "Z" and 16 pulled blocks.
    # Generations I and II take a 64 KB bulk answer, more than one answer here holds.
    read = [b"Z"] + sector
    write("receive", "gen1_identify.rx", receive_input(0, 2, [identify_answer()]))
    write("receive", "gen2_identify.rx", receive_input(0, 2, [identify_answer(0x81)]))
    # The catalogue is read until two reads agree: twice, then the sector.
    write("receive", "gen3_read.rx", receive_input(2, 2, [gen3] + read * 3))
    write("receive", "gen3_short_block.rx",
          receive_input(2, 2, [gen3] + read * 2 + [b"Z", sector[0][:100]]))
    # Generation IV: its one table pair; V: the second sector of each of its four pairs. A
    # copy that fails its test and is not erased is read three times.
    write("receive", "gen4_identify.rx", receive_input(2, 2, [identify_answer(0x89)] + read * 6))
    write("receive", "gen5_identify.rx",
          receive_input(2, 2, [identify_answer(0x8C, 8000)] + read * 12))
    write("receive", "gen6_identify.rx", receive_input(2, 2, [identify_answer(0x8D, 32768)]))
    write("receive", "unknown_type.rx", receive_input(2, 2, [identify_answer(0x86)]))
    # An answer cut short: a fragment naming generation I over an earlier card's answer.
    write("receive", "gen1_fragment.rx", receive_input(2, 2, [bytes([0x89, 0xC0])]))
    write("receive", "type_missing.rx", receive_input(2, 2, [gen3[:10]]))
    write("receive", "oversize.rx", receive_input(2, 2, [gen3 + bytes(200)]))
    write("receive", "gen1_bad_sum.rx",
          receive_input(0, 2, [identify_answer()[:-1] + b"\x00"]))


def fat_sector(entries, signature=b"\xA1\x1E", count=None):
    b = bytearray(catalogue(entries, signature))
    b += bytes(65536 - len(b))
    if count is not None:
        b[106:108] = struct.pack(">H", count)
    return bytes(b)


def fat_sector_seeds():
    nested = [fat_entry(2, b"SYSTEM", 0, 12, b""),
              fat_entry(2, b"BMW", 12, 30, "歐洲\\寶馬\\E90".encode("utf-8"), 0x42),
              fat_entry(2, b"MINI", 12, 30, "歐洲\\寶馬\\E90".encode("utf-8"), 0x42),
              fat_entry(2, b"VW", 42, 8, "Europe\\VW".encode("cp950")),
              fat_entry(1, b"FORD", 50, 4, "福特\\US".encode("cp950"), 0x07),
              fat_entry(2, b"DEEP", 54, 2, b"A\\B\\C\\D\\E\\F")]
    write("fat_sector", "nested.fat", fat_sector(nested))
    write("fat_sector", "signature_55aa.fat", fat_sector(nested[:2], b"\x55\xAA"))
    write("fat_sector", "no_signature.fat", fat_sector(nested, b"\x00\x00"))
    bad = [fat_entry(2, b"SYSTEM", 0, 12), fat_entry(2, b"PAST", 2040, 20),
           fat_entry(2, b"A", 100, 10), fat_entry(2, b"B", 105, 10)]
    write("fat_sector", "bad_card.fat", fat_sector(bad, count=400))
    many = [fat_entry(2, f"E{i}".encode(), i * 2, 2, f"G{i % 5}\\E".encode()) for i in range(1, 301)]
    write("fat_sector", "over_256.fat", fat_sector(many))
    write("fat_sector", "short.fat", fat_sector(nested)[:32768 + 100])


def mapping_words(mappings):
    t = [0xEA74] * 65536
    for n, p in mappings.items():
        t[n] = p
    t[65520:65524] = [0x4B4F, 0x5256, 0x454C, 0x494E]  # "KORVELIN"
    t[65535] = sum(t[:65535]) & 0xFFFF
    return t


def mapping_input(sector_count, entries, words):
    head = struct.pack(">H", sector_count)
    for start, sectors in entries:
        head += struct.pack(">HH", start, sectors)
    return head + b"".join(struct.pack(">H", w) for w in words)


def mapping_table_seeds():
    entries = [(0, 3), (10, 2), (10, 2), (20, 4)]
    mapped = {0: 0, 1: 1, 2: 2, 10: 3, 11: 4, 20: 5, 21: 6, 22: 7, 23: 8, 30: 9}
    write("mapping_table", "valid_copy.map", mapping_input(64, entries, mapping_words(mapped)))
    wrong = mapping_words(mapped)
    wrong[65535] ^= 1
    write("mapping_table", "wrong_sum.map", mapping_input(64, entries, wrong))
    write("mapping_table", "small.map", mapping_input(64, entries, [0, 1, 2] + [0xEA74] * 7 + [3, 4]))
    write("mapping_table", "past_card.map",
          mapping_input(64, [(0, 2), (5, 2), (0, 0), (0, 0)], [0, 1, 0xEA74, 0xEA74, 0xEA74, 0xF000, 3]))
    write("mapping_table", "zero_sector_entry_past_card.map",
          mapping_input(64, [(0, 0), (1, 2), (2816, 0), (0, 0)], [0x02EA, 0x7474] + [0xEA74] * 5 + [3]))


if __name__ == "__main__":
    bn_seeds()
    srec_seeds()
    bn2_seeds()
    catalogue_seeds()
    receive_seeds()
    fat_sector_seeds()
    mapping_table_seeds()
