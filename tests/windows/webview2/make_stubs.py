#!/usr/bin/env python3
"""Writes a header of stub classes for WebView2 interfaces, read from the SDK's WebView2.h.

  make_stubs.py <WebView2.h> <output.h> <Interface>...

For each interface I it writes `class Stub_I : public I` in which every method of I and of
the interfaces it derives from (IUnknown aside) reports itself to stubCalled (declared here,
defined by the tests) and answers E_NOTIMPL. The recording runtime of
the tests derives from these and overrides only what the binding uses, so nothing of the
SDK is copied into the repository and the stubs follow the pinned SDK version.
"""
import re
import sys

DECLARATION = re.compile(r"^    (\w+) : public (\w+)\s*\{\s*public:(.*?)^    \};", re.S | re.M)
METHOD = re.compile(r"virtual\s+(?:/\*.*?\*/\s*)?([\w\s\*]+?)\s+STDMETHODCALLTYPE\s+(\w+)\s*\((.*?)\)\s*=\s*0;",
                    re.S)
COMMENT = re.compile(r"/\*.*?\*/", re.S)


def main() -> int:
    header, output, *wanted = sys.argv[1:]
    text = open(header, encoding="utf-8", errors="replace").read()
    interfaces = {}
    for match in DECLARATION.finditer(text):
        name, base, body = match.groups()
        methods = []
        for method in METHOD.finditer(body):
            result, method_name, parameters = method.groups()
            parameters = " ".join(COMMENT.sub("", parameters).split())
            methods.append((" ".join(result.split()), method_name, parameters))
        interfaces.setdefault(name, (base, methods))

    lines = [
        "#pragma once",
        "// Generated from the WebView2 SDK's header by make_stubs.py. Do not edit.",
        '#include "platform/windows/webview2/sdk.h"',
        "#pragma GCC diagnostic push",
        '#pragma GCC diagnostic ignored "-Wunused-parameter"',
        "namespace tesvine::platform::windows::webview2::fake {",
        "// A method that no fake object implements was called: \"Interface.method\".",
        "void stubCalled(const char* method);",
    ]
    for name in wanted:
        if name not in interfaces:
            print(f"make_stubs: {name} not found in {header}", file=sys.stderr)
            return 1
        chain = []
        current = name
        while current in interfaces:
            chain.append(current)
            current = interfaces[current][0]
        lines.append(f"class Stub_{name} : public {name} {{")
        lines.append(" public:")
        for interface in reversed(chain):
            for result, method_name, parameters in interfaces[interface][1]:
                value = "return E_NOTIMPL;" if result == "HRESULT" else ("" if result == "void" else "return {};")
                report = f'stubCalled("{interface}.{method_name}");'
                lines.append(f"  {result} STDMETHODCALLTYPE {method_name}({parameters}) override {{ {report} {value} }}")
        lines.append("};")
    lines += ["}  // namespace tesvine::platform::windows::webview2::fake",
              "#pragma GCC diagnostic pop", ""]
    with open(output, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
