#!/usr/bin/env python3
"""Reads the built Windows executable and checks its resource section entry by entry: the
types, identifiers, languages and sizes, zero time stamps and versions in every directory,
the icon group's directory, the icon images against the window icon, the version record's
fixed part and strings, and the manifest's bytes.

    check_resources.py <tesvine.exe> <default-window-icon.rgba>
"""

import struct
import sys

import pefile

LANGUAGE = 1033
EXPECTED = {  # (type, identifier): size
    (3, 1): 4264,
    (3, 2): 16936,
    (3, 3): 67624,
    (14, 32512): 48,
    (16, 1): 464,
    (24, 1): 330,
}
MANIFEST = (
    b'<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0"><dependency>'
    b'<dependentAssembly><assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls"'
    b' version="6.0.0.0" processorArchitecture="*" publicKeyToken="6595b64144ccf1df"'
    b' language="*"></assemblyIdentity></dependentAssembly></dependency></assembly>'
)
STRINGS = {
    "CompanyName": "tesvine",
    "FileDescription": "Tesvine",
    "FileVersion": "0.1.0",
    "ProductName": "Tesvine",
    "ProductVersion": "0.1.0",
}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def check_directory(directory, where):
    struct_ = directory.struct
    check(struct_.TimeDateStamp == 0, f"{where}: time stamp {struct_.TimeDateStamp}")
    check(struct_.MajorVersion == 0 and struct_.MinorVersion == 0, f"{where}: version not 0")
    check(struct_.Characteristics == 0, f"{where}: characteristics {struct_.Characteristics}")
    check(struct_.NumberOfNamedEntries == 0, f"{where}: named entries")


def resources(pe):
    """Every leaf as ((type, identifier, language), bytes), checking the directories on the way."""
    found = {}
    root = pe.DIRECTORY_ENTRY_RESOURCE
    check_directory(root, "root")
    for type_entry in root.entries:
        check(type_entry.name is None, f"type {type_entry.name} has a name")
        check_directory(type_entry.directory, f"type {type_entry.id}")
        for name_entry in type_entry.directory.entries:
            check(name_entry.name is None, f"resource {name_entry.name} has a name")
            where = f"resource {type_entry.id}/{name_entry.id}"
            check_directory(name_entry.directory, where)
            for language_entry in name_entry.directory.entries:
                data = language_entry.data.struct
                content = pe.get_data(data.OffsetToData, data.Size)
                found[(type_entry.id, name_entry.id, language_entry.id)] = content
    return found


def check_icons(found, window_icon):
    group = found.get((14, 32512, LANGUAGE), b"")
    check(group[:6] == struct.pack("<HHH", 0, 1, 3), "icon group header")
    for index, side in enumerate((32, 64, 128)):
        entry = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * index) if len(group) >= 48 else ()
        size = 40 + 4 * side * side + side * side // 8
        check(entry == (side, side, 0, 0, 1, 32, size, index + 1),
              f"icon group entry {index + 1}: {entry}")
        image = found.get((3, index + 1, LANGUAGE), b"")
        header = struct.unpack_from("<IiiHHIIiiII", image) if len(image) >= 40 else ()
        check(header == (40, side, 2 * side, 1, 32, 0, 0, 0, 0, 0, 0),
              f"icon image {index + 1} header: {header}")
        colour = image[40:40 + 4 * side * side]
        mask = image[40 + 4 * side * side:]
        stride = (side + 31) // 32 * 4
        for row in range(side):
            for x in range(side):
                alpha = colour[4 * (row * side + x) + 3] if colour else 0
                bit = (mask[row * stride + x // 8] >> (7 - x % 8)) & 1 if mask else 0
                if bit != (alpha == 0):
                    failures.append(f"icon image {index + 1}: mask bit at row {row}, x {x}")
                    return
        if side == 32:
            # Bottom-up BGRA rows, turned top-down RGBA, are the window icon's bytes.
            pixels = bytearray()
            for row in reversed(range(side)):
                for x in range(side):
                    b, g, r, a = colour[4 * (row * side + x):4 * (row * side + x) + 4]
                    pixels += bytes((r, g, b, a))
            check(bytes(pixels) == window_icon, "icon image 1 differs from the window icon")


def text_at(data, offset):
    end = offset
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[offset:end].decode("utf-16-le"), end + 2


def check_version(found):
    record = found.get((16, 1, LANGUAGE), b"")
    length, value_length, kind = struct.unpack_from("<HHH", record)
    check(length == 464 and value_length == 52 and kind == 0, "version record header")
    key, end = text_at(record, 6)
    check(key == "VS_VERSION_INFO", f"version record key {key}")
    fixed = struct.unpack_from("<13I", record, (end + 3) & ~3)
    check(fixed == (0xFEEF04BD, 0x00010000, 0x00000002, 0, 0x00000002, 0, 0x3F, 0, 0x00040004,
                    1, 0, 0, 0), f"fixed file information {fixed}")


def check_version_strings(pe):
    strings = {}
    translations = []
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                check(table.LangID == b"000004b0", f"string table {table.LangID}")
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
            for var in getattr(entry, "Var", []):
                translations.append(var.entry)
    check(strings == STRINGS, f"version strings {strings}")
    check(translations == [{b"Translation": "0x0000 0x04b0"}], f"translation {translations}")


def main():
    pe = pefile.PE(sys.argv[1])
    window_icon = open(sys.argv[2], "rb").read()
    found = resources(pe)
    expected = {(kind, ident, LANGUAGE): size for (kind, ident), size in EXPECTED.items()}
    actual = {key: len(content) for key, content in found.items()}
    check(actual == expected, f"resource entries {sorted(actual.items())}")
    check_icons(found, window_icon)
    check_version(found)
    check_version_strings(pe)
    check(found.get((24, 1, LANGUAGE)) == MANIFEST, "manifest bytes")
    subsystem = pe.OPTIONAL_HEADER.Subsystem
    check(subsystem == pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"], f"subsystem {subsystem}")
    check(pe.FILE_HEADER.Machine == pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"], "machine")
    check(pe.OPTIONAL_HEADER.SizeOfStackReserve == 1 << 20, "stack reserve")
    imports = {entry.dll.decode().lower() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])}
    check(not any(name.startswith(("libstdc++", "libgcc", "libwinpthread")) for name in imports),
          f"needs mingw DLLs: {sorted(imports)}")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
