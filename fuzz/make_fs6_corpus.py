#!/usr/bin/env python3
"""Writes the seeds of the generation-6 fuzz targets into fuzz/corpus/fs6_*/.

Each seed starts with two bytes that give the card size (16 + value % 32000 units); the rest
is the start of an allocation table, of a directory table, or node and link bytes.
    python3 fuzz/make_fs6_corpus.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
MARKER = b"KDX6"


def size_bytes(units):
    return struct.pack(">H", units - 16)


def formatted_uat(n):
    a = (n + 2 + 16383) // 16384 * 16384
    t = a // 16384
    d = 4 * t
    e = [0] * a
    for first, last in ((0, d), (d, n - t), (n - t, n)):
        for u in range(first, last):
            e[u] = u + 1 if u + 1 < last else 0
    for u in range(n, a - 2):
        e[u] = 0xFFFFFFFF
    e[a - 2] = struct.unpack(">I", MARKER)[0]
    e[a - 1] = (-sum(e[: a - 1])) & 0xFFFFFFFF
    return b"".join(struct.pack(">I", v) for v in e)


def entry_root(d, used, free_node, free_unit, free_count, first_child=1, child_count=1):
    b = bytearray(256)
    b[0] = 7
    struct.pack_into(">H", b, 2, 0xFFFF)
    b[4:8] = MARKER
    struct.pack_into(">HHHHHII", b, 14, first_child, child_count, d, used, free_node,
                     free_unit, free_count)
    return bytes(b)


def entry_file(attr, parent, prev, nxt, name, first_unit=0, units=0, version=0):
    b = bytearray(256)
    b[0] = attr
    struct.pack_into(">HHHI", b, 2, parent, prev, nxt, version)
    struct.pack_into(">IH", b, 12, first_unit, units)
    b[18:18 + len(name)] = name
    return bytes(b)


def entry_dir(parent, prev, nxt, name, first_child, child_count):
    b = bytearray(256)
    b[0] = 2
    struct.pack_into(">HHH", b, 2, parent, prev, nxt)
    struct.pack_into(">HH", b, 14, first_child, child_count)
    b[18:18 + len(name)] = name
    return bytes(b)


def entry_free(prev, nxt):
    b = bytearray(256)
    struct.pack_into(">HH", b, 4, prev, nxt)
    return bytes(b)


def formatted_dir(n, entries=16):
    t = (n + 2 + 16383) // 16384
    d = 4 * t
    out = [entry_root(d, 2, 2, d, n - d - t), entry_file(5, 0, 0, 0, b"SYSTEM")]
    for e in range(2, entries):
        out.append(entry_free(0 if e == 2 else e - 1, e + 1))
    return b"".join(out)


def tree_dir(sibling_cycle):
    # root -> SYSTEM, A; A holds F (units 4..5) and G (unit 6); free entries from 5.
    nodes = [
        entry_root(4, 5, 5, 7, 53, 1, 2),
        entry_file(5, 0, 0, 2, b"SYSTEM"),
        entry_dir(0, 1, 0, b"A", 3, 2),
        entry_file(1, 2, 0, 4, b"F", 4, 2, 1),
        entry_file(1, 2, 3, 3 if sibling_cycle else 0, b"G", 6, 1, 1),
        entry_free(0, 6),
        entry_free(5, 0),
    ]
    return b"".join(nodes)


def write(folder, name, data):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


def main():
    write("fs6_uat_read", "formatted_64.uat", size_bytes(64) + formatted_uat(64))
    write("fs6_uat_read", "chains_only.uat", size_bytes(64) + formatted_uat(64)[:400])
    bad = bytearray(formatted_uat(64))
    bad[-1] ^= 1
    write("fs6_uat_read", "wrong_check_word.uat", size_bytes(64) + bytes(bad))
    write("fs6_dir_read", "formatted_64.dir", size_bytes(64) + formatted_dir(64))
    write("fs6_dir_read", "two_files.dir", size_bytes(64) + tree_dir(False))
    write("fs6_dir_read", "sibling_cycle.dir", size_bytes(64) + tree_dir(True))
    wrong = bytearray(formatted_dir(64))
    wrong[7] = ord("5")
    write("fs6_dir_read", "wrong_marker.dir", size_bytes(64) + bytes(wrong))
    # Tree seeds: card size, node count, 7 bytes per node, link count, links, then requests.
    write("fs6_tree_walk", "empty.bin", size_bytes(64) + b"\x00\x00" + b"\x01A\x02\x03")
    write("fs6_tree_walk", "sibling_cycle.bin",
          size_bytes(64) + b"\x02" + b"\x05\x00\x02\x00\x00\x00\x00" +
          b"\x01\x00\x01\x00\x01\x00\x08" + b"\x00" + b"\x00\x03")
    write("fs6_tree_walk", "requests.bin",
          size_bytes(100) + b"\x00\x00" + bytes(range(1, 120)))


if __name__ == "__main__":
    main()
