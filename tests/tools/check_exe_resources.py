#!/usr/bin/env python3
"""Reads back what a Windows program of this project shows about itself.

check_exe_resources.py EXE PROGRAM PRODUCT VERSION [--epoch SECONDS]

Checks, from the file's own bytes (no Windows tool needed):
- the PE header asks for ASLR with high entropy and DEP, and (with
  --epoch) carries that time stamp;
- the version resource: the fixed version and the strings Explorer shows
  under Properties, Details;
- the application manifest: no elevation, Windows 7 to 11, long paths;
- the icon: the images packaging/windows/draw_icons.py draws, byte for
  byte, in every size.
Prints one line per problem and ends with status 1 when there is any.
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DRAW_ICONS = os.path.join(ROOT, "packaging", "windows", "draw_icons.py")

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
DYNAMIC_BASE, HIGH_ENTROPY_VA, NX_COMPAT = 0x40, 0x20, 0x100
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"


class PeFile:
    """The header fields and resources of a 64-bit PE file."""

    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        sections, self.timestamp = struct.unpack_from("<HI", data, pe + 6)
        optional_size = struct.unpack_from("<H", data, pe + 20)[0]
        optional = pe + 24
        if struct.unpack_from("<H", data, optional)[0] != 0x20B:
            raise ValueError("not a 64-bit (PE32+) file")
        self.dll_characteristics = struct.unpack_from("<H", data, optional + 70)[0]
        resource_rva = struct.unpack_from("<I", data, optional + 112 + 2 * 8)[0]
        self.sections = []
        for i in range(sections):
            at = optional + optional_size + 40 * i
            size, rva, raw_size, raw = struct.unpack_from("<IIII", data, at + 8)
            self.sections.append((rva, max(size, raw_size), raw))
        self.resources = {}
        if resource_rva:
            self.resource_base = self.offset(resource_rva)
            self.read_resources(0, [])

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError("address 0x%x is in no section" % rva)

    def read_resources(self, directory, path):
        """Fills resources[(type, id)] with the first language's bytes."""
        at = self.resource_base + directory
        named, numbered = struct.unpack_from("<HH", self.data, at + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data, at + 16 + 8 * i)
            key = path + [name]
            if target & 0x80000000:
                self.read_resources(target & 0x7FFFFFFF, key)
            else:
                rva, size = struct.unpack_from("<II", self.data, self.resource_base + target)
                start = self.offset(rva)
                self.resources.setdefault(tuple(key[:2]), self.data[start:start + size])


def version_info(block):
    """A VS_VERSIONINFO tree as (key, value bytes, children)."""
    length, value_length, kind = struct.unpack_from("<HHH", block, 0)
    end = 6
    while block[end:end + 2] != b"\0\0":
        end += 2
    key = block[6:end].decode("utf-16-le")
    at = (end + 2 + 3) & ~3
    value_bytes = value_length * 2 if kind == 1 else value_length
    value = block[at:at + value_bytes]
    at = (at + value_bytes + 3) & ~3
    children = []
    while at < length:
        child_length = struct.unpack_from("<H", block, at)[0]
        if child_length == 0:
            break
        children.append(version_info(block[at:at + child_length]))
        at = (at + child_length + 3) & ~3
    return key, value, children


def version_strings(tree):
    """Every string of the StringFileInfo tables, by name."""
    strings = {}
    for key, _, tables in tree[2]:
        if key != "StringFileInfo":
            continue
        for _, _, entries in tables:
            for name, value, _ in entries:
                strings[name] = value.decode("utf-16-le").rstrip("\0")
    return strings


def icon_images(ico):
    """The images of an .ico file, by (width, height)."""
    count = struct.unpack_from("<H", ico, 4)[0]
    images = {}
    for i in range(count):
        width, height, _, _, _, _, size, at = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
        images[(width or 256, height or 256)] = ico[at:at + size]
    return images


def check(path, program, product, version, epoch):
    problems = []
    with open(path, "rb") as f:
        pe = PeFile(f.read())

    wanted = DYNAMIC_BASE | HIGH_ENTROPY_VA | NX_COMPAT
    if pe.dll_characteristics & wanted != wanted:
        problems.append("DllCharacteristics 0x%04x lacks ASLR (high entropy) or DEP"
                        % pe.dll_characteristics)
    if epoch is not None and pe.timestamp != epoch:
        problems.append("PE time stamp %d, not %d" % (pe.timestamp, epoch))

    block = pe.resources.get((RT_VERSION, 1))
    if block is None:
        problems.append("no version resource")
    else:
        tree = version_info(block)
        fixed = struct.unpack_from("<13I", tree[1])
        major, minor = (int(part) for part in version.split("."))
        if fixed[0] != 0xFEEF04BD:
            problems.append("the version resource has no fixed file information")
        elif fixed[2:6] != ((major << 16) | minor, 0, (major << 16) | minor, 0):
            problems.append("fixed file and product version are not %s.0.0" % version)
        strings = version_strings(tree)
        expected = {
            "FileVersion": version,
            "ProductVersion": version,
            "ProductName": product,
            "OriginalFilename": program + ".exe",
            "InternalName": program,
        }
        for name, value in expected.items():
            if strings.get(name) != value:
                problems.append("%s is %r, not %r" % (name, strings.get(name), value))
        if not strings.get("FileDescription", "").startswith(product + ": "):
            problems.append("FileDescription %r does not name %s"
                            % (strings.get("FileDescription"), product))
        copyright_text = strings.get("LegalCopyright", "")
        if "2026 Kalejdor and Siatkon contributors" not in copyright_text:
            problems.append("LegalCopyright is %r" % copyright_text)

    manifest = pe.resources.get((RT_MANIFEST, 1))
    if manifest is None:
        problems.append("no application manifest")
    else:
        root = ElementTree.fromstring(manifest)
        levels = [e.get("level") for e in root.iter(ASM_V3 + "requestedExecutionLevel")]
        if levels != ["asInvoker"]:
            problems.append("requested execution level %s, not asInvoker" % levels)
        found = {e.get("Id") for e in root.iter(COMPATIBILITY + "supportedOS")}
        if found != set(SUPPORTED_OS):
            problems.append("supportedOS %s, not %s" % (sorted(found), sorted(SUPPORTED_OS)))
        aware = [e.text for e in root.iter(SETTINGS_2016 + "longPathAware")]
        if aware != ["true"]:
            problems.append("longPathAware is %s, not true" % aware)
        identity = root.find(ASM_V1 + "assemblyIdentity")
        if identity is None or identity.get("version") != version + ".0.0":
            problems.append("the manifest's assembly version is not %s.0.0" % version)

    group = pe.resources.get((RT_GROUP_ICON, 1))
    if group is None:
        problems.append("no icon")
    else:
        with tempfile.TemporaryDirectory() as scratch:
            drawn_path = os.path.join(scratch, program + ".ico")
            subprocess.run([sys.executable, DRAW_ICONS, program, drawn_path], check=True)
            with open(drawn_path, "rb") as f:
                drawn = icon_images(f.read())
        shown = {}
        count = struct.unpack_from("<H", group, 4)[0]
        for i in range(count):
            width, height, _, _, _, _, _, number = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
            shown[(width or 256, height or 256)] = pe.resources.get((RT_ICON, number))
        if sorted(shown) != sorted(drawn):
            problems.append("icon sizes %s, drawn %s" % (sorted(shown), sorted(drawn)))
        for size, image in drawn.items():
            if size in shown and shown[size] != image:
                problems.append("the %dx%d icon is not the one draw_icons.py draws" % size)

    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("exe")
    parser.add_argument("program")
    parser.add_argument("product")
    parser.add_argument("version")
    parser.add_argument("--epoch", type=int)
    args = parser.parse_args()
    problems = check(args.exe, args.program, args.product, args.version, args.epoch)
    for problem in problems:
        print("%s: %s" % (args.exe, problem))
    if problems:
        sys.exit(1)
    print("%s: %s %s, version information, manifest and icon as drawn"
          % (args.exe, args.product, args.version))


if __name__ == "__main__":
    main()
