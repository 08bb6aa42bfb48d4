#!/usr/bin/env python3
"""Prints the makensis defines of the installer (one -DNAME=value a line), taken from where
the executable gets them: the product name, version and identifier from the built-in
configuration (src/context/application_context.cpp), the publisher from the executable's
version record, which must name the same product and version.

    installer_defines.py <source-folder> <tesvine.exe>
"""

import pathlib
import re
import sys

import pefile

CONSTANTS = {"PRODUCT_NAME": "kProductName", "VERSION": "kVersion", "APP_ID": "kIdentifier"}


def built_in_configuration(source):
    text = (source / "src/context/application_context.cpp").read_text()
    values = {}
    for define, constant in CONSTANTS.items():
        found = re.search(rf'constexpr std::string_view {constant} = "([^"]+)";', text)
        if not found:
            sys.exit(f"application_context.cpp: no {constant}")
        values[define] = found.group(1)
    return values


def version_record(executable):
    pe = pefile.PE(str(executable), fast_load=False)
    strings = {}
    for info in getattr(pe, "FileInfo", [[]])[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    fixed = pe.VS_FIXEDFILEINFO[0]
    version = (fixed.ProductVersionMS >> 16, fixed.ProductVersionMS & 0xFFFF,
               fixed.ProductVersionLS >> 16)
    return strings, ".".join(map(str, version))


def main():
    source, executable = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    values = built_in_configuration(source)
    strings, version = version_record(executable)
    if strings.get("ProductName") != values["PRODUCT_NAME"] or version != values["VERSION"]:
        sys.exit(f"{executable}: its version record names {strings.get('ProductName')} "
                 f"{version}, the configuration {values['PRODUCT_NAME']} {values['VERSION']}")
    values["PUBLISHER"] = strings["CompanyName"]
    for name, value in values.items():
        print(f"-D{name}={value}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
