#!/usr/bin/env python3
"""Archives made by independent producers (Python's zipfile and Info-ZIP zip), each with Python's
own extraction beside it as the reference, and the zlib side of the bridge's interop checks.

  zip_fixtures.py archives OUT ABSOLUTE   writes OUT/<case>.zip, OUT/<case>.ref/ and OUT/<case>.json
  zip_fixtures.py compress IN OUT         length-prefixed zlib form of IN
  zip_fixtures.py uncompress IN OUT       inverse; fails unless the length matches

<case>.json maps each entry name to its path under <case>.ref (null when Python could not extract
it) and says which entries the reader must refuse. ABSOLUTE is a folder that an absolute entry
name points into; it must stay empty.
"""
import io
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import zipfile
import zlib

rng = random.Random(1234)


def random_bytes(n):
    return bytes(rng.getrandbits(8) for _ in range(n))


def text(n):
    words = [b"movie", b"cast", b"credit", b"genre", b"title", b"cover", b"\n"]
    out = bytearray()
    while len(out) < n:
        out += rng.choice(words) + b" "
    return bytes(out[:n])


# The tree that Info-ZIP archives are made of, and that Python archives mirror.
TREE = {
    "hello.txt": b"Hello, collector!\n",
    "sub/notes.txt": text(3000),
    "sub/dir/data.bin": random_bytes(5000),
    "big.txt": text(300000),
    "empty.txt": b"",
    "\u00c5sa.txt": b"non-ASCII name\n",
}
EMPTY_FOLDERS = ["emptydir"]


def write_tree(root):
    for name, data in TREE.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    for name in EMPTY_FOLDERS:
        os.makedirs(os.path.join(root, name), exist_ok=True)


def infozip(tree, archive, options, files, stdin=None):
    subprocess.run(["zip", "-q", *options, archive, *files], cwd=tree, check=True, input=stdin)


def py_archive(path, entries, compression=zipfile.ZIP_DEFLATED, comment=None, stream=False):
    """entries: (name, data[, compress_type]) tuples; a name ending in "/" is a folder."""
    target = io.BytesIO() if stream else open(path, "wb")

    class Unseekable(io.RawIOBase):
        # Forces the data descriptors that streaming writers use.
        def writable(self):
            return True

        def write(self, b):
            return target.write(b)

        def seekable(self):
            return False

    with zipfile.ZipFile(Unseekable() if stream else target, "w", compression) as zf:
        for entry in entries:
            name, data = entry[0], entry[1]
            info = zipfile.ZipInfo(name, (2024, 5, 17, 12, 0, 0))
            info.compress_type = entry[2] if len(entry) > 2 else compression
            if name.endswith("/"):
                info.external_attr = 0o40755 << 16 | 0x10
            zf.writestr(info, data)
        if comment is not None:
            zf.comment = comment
    if stream:
        with open(path, "wb") as f:
            f.write(target.getvalue())
    else:
        target.close()


def data_offset(archive, name):
    with zipfile.ZipFile(archive) as zf:
        info = zf.getinfo(name)
    with open(archive, "rb") as f:
        f.seek(info.header_offset)
        header = f.read(30)
    name_len, extra_len = struct.unpack("<HH", header[26:30])
    return info.header_offset + 30 + name_len + extra_len, info.compress_size


def flip_byte(archive, name):
    start, size = data_offset(archive, name)
    with open(archive, "r+b") as f:
        f.seek(start + size // 2)
        b = f.read(1)
        f.seek(start + size // 2)
        f.write(bytes([b[0] ^ 0x55]))


def patch_name(archive, old, new):
    with open(archive, "rb") as f:
        data = f.read()
    assert len(old) == len(new) and data.count(old) == 2
    with open(archive, "wb") as f:
        f.write(data.replace(old, new))


def reference(archive, ref, refused):
    """Extracts entry by entry with Python; one that fails is recorded as null."""
    manifest = {"entries": {}, "refused": sorted(refused)}
    with zipfile.ZipFile(archive) as zf:
        for info in zf.infolist():
            try:
                path = zf.extract(info, ref)
                manifest["entries"][info.orig_filename] = os.path.relpath(path, ref)
            except Exception as e:  # encrypted, damaged: no reference for it
                manifest["entries"][info.orig_filename] = None
                print(f"reference: {info.orig_filename!r}: {e}", file=sys.stderr)
    return manifest


def make_archives(out, absolute):
    tree = os.path.join(out, "tree")
    write_tree(tree)
    tree_entries = [(n, d) for n, d in TREE.items()] + [(n + "/", b"") for n in EMPTY_FOLDERS]
    cases = {}

    def case(name, refused=(), manifest_from=None):
        cases[name] = (set(refused), manifest_from)
        return os.path.join(out, name + ".zip")

    py_archive(case("stored_py"), tree_entries, zipfile.ZIP_STORED)
    infozip(tree, case("stored_infozip"), ["-0", "-r"], ["."])
    py_archive(case("deflated_py"), tree_entries + [("fast.txt", text(20000), zipfile.ZIP_DEFLATED)])
    infozip(tree, case("deflated_infozip"), ["-9", "-r"], ["."])
    py_archive(case("comment_py"), tree_entries, comment=text(65535))
    infozip(tree, case("comment_infozip"), ["-r", "-z"], ["."], stdin=b"A comment from zip.\n.\n")
    # A comment holding what looks like an empty end record: the real one must still be found.
    fake_end = b"PK\x05\x06" + bytes(18)
    py_archive(case("fake_end_in_comment", manifest_from="stored_py"), tree_entries, zipfile.ZIP_STORED,
               comment=b"before " + fake_end + b" after")
    py_archive(case("streamed_py"), tree_entries + [("stored.bin", random_bytes(999), zipfile.ZIP_STORED)],
               stream=True)
    with open(case("streamed_infozip"), "wb") as f:
        zipped = subprocess.run(["zip", "-q", "-r", "-", "."], cwd=tree, check=True, stdout=subprocess.PIPE)
        f.write(zipped.stdout)

    py_archive(case("zip64_py", refused=["big64.txt"]), [("hello.txt", TREE["hello.txt"])])
    with zipfile.ZipFile(os.path.join(out, "zip64_py.zip"), "a") as zf:
        with zf.open("big64.txt", "w", force_zip64=True) as f:
            f.write(text(1000))
    infozip(tree, case("zip64_infozip", refused=["hello.txt", "sub/notes.txt"]), ["-fz"],
            ["hello.txt", "sub/notes.txt"])
    # Info-ZIP streams stdin as zip64 in the local header only; the central record looks ordinary.
    infozip(tree, case("zip64_stdin_infozip", refused=["-"]), [], ["hello.txt", "-"], stdin=b"from stdin\n")

    infozip(tree, case("encrypted_infozip"), ["-P", "secret"], ["sub/notes.txt"])
    infozip(tree, os.path.join(out, "encrypted_infozip.zip"), [], ["hello.txt"])
    py_archive(case("bzip2_py", refused=["bz.txt"]),
               [("hello.txt", TREE["hello.txt"]), ("bz.txt", text(5000), zipfile.ZIP_BZIP2)])
    infozip(tree, case("bzip2_infozip", refused=["big.txt"]), ["-Z", "bzip2"], ["big.txt"])
    infozip(tree, os.path.join(out, "bzip2_infozip.zip"), ["-Z", "deflate"], ["hello.txt"])

    victims = [("victim.txt", text(4000)), ("hello.txt", TREE["hello.txt"])]
    py_archive(case("flipped_stored"), victims, zipfile.ZIP_STORED)
    flip_byte(os.path.join(out, "flipped_stored.zip"), "victim.txt")
    py_archive(case("flipped_deflated"), victims)
    flip_byte(os.path.join(out, "flipped_deflated.zip"), "victim.txt")

    hostile = ["../evil.txt", "sub/../../evil2.txt", absolute.rstrip("/") + "/evil3.txt", "C:/drive.txt",
               "..\\win.txt", "nul_name.txt"]
    py_archive(case("traversal_py", refused=hostile[:-1] + ["nul\0name.txt"]),
               [(n, b"must not be written\n") for n in hostile] + [("good.txt", b"good\n")])
    patch_name(os.path.join(out, "traversal_py.zip"), b"nul_name.txt", b"nul\0name.txt")

    os.symlink("../outside", os.path.join(tree, "link"))
    infozip(tree, case("symlink_infozip", refused=["link"]), ["-y"], ["link", "hello.txt"])
    os.remove(os.path.join(tree, "link"))

    py_archive(case("empty_py"), [("empty.txt", b""), ("folder/", b""), ("folder/inner/", b""),
                                  ("folder/empty2.txt", b""), ("folder/file.txt", b"x")])

    def infos(name):
        with zipfile.ZipFile(os.path.join(out, name + ".zip")) as zf:
            return zf.infolist()

    def raw(name):
        with open(os.path.join(out, name + ".zip"), "rb") as f:
            return f.read()

    # Each archive must show what it is named for, whatever the producers' versions do by default.
    assert all(i.flag_bits & 0x08 for i in infos("streamed_py"))
    assert all(i.flag_bits & 0x08 for i in infos("streamed_infozip") if not i.is_dir())
    assert any(i.compress_type == zipfile.ZIP_BZIP2 for i in infos("bzip2_infozip"))
    assert any(i.flag_bits & 0x01 for i in infos("encrypted_infozip"))
    assert b"PK\x06\x06" in raw("zip64_infozip") and b"PK\x06\x06" in raw("zip64_stdin_infozip")
    assert b"A comment from zip." in raw("comment_infozip")
    assert any(i.external_attr >> 28 == 0o12 for i in infos("symlink_infozip"))

    for name, (refused, manifest_from) in cases.items():
        archive = os.path.join(out, name + ".zip")
        ref = os.path.join(out, name + ".ref")
        source = os.path.join(out, manifest_from + ".zip") if manifest_from else archive
        manifest = reference(source, ref, refused)
        with open(os.path.join(out, name + ".json"), "w") as f:
            json.dump(manifest, f)


def main():
    command = sys.argv[1]
    if command == "archives":
        make_archives(sys.argv[2], sys.argv[3])
    elif command == "compress":
        with open(sys.argv[2], "rb") as f:
            data = f.read()
        with open(sys.argv[3], "wb") as f:
            f.write(struct.pack("<I", len(data)) + zlib.compress(data))
    elif command == "uncompress":
        with open(sys.argv[2], "rb") as f:
            data = f.read()
        (length,) = struct.unpack("<I", data[:4])
        plain = zlib.decompress(data[4:])
        if len(plain) != length:
            sys.exit(f"length {len(plain)} differs from the declared {length}")
        with open(sys.argv[3], "wb") as f:
            f.write(plain)
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
