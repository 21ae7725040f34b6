#!/usr/bin/env python3
"""Writes src/platform/gfx/d3d12_stubs.h: for each Direct3D 12 interface the software
device implements, a base class that answers every method of the interface (and of the
interfaces it extends) with "not implemented", so the device's classes override only the
methods they really perform. Run again when the list below or the system's headers change:

    python3 tools/d3d12_stubs.py > src/platform/gfx/d3d12_stubs.h
"""
import re
import sys

HEADERS = ["/usr/include/directx/d3d12.h", "/usr/include/directx/d3d12sdklayers.h"]
WANTED = [
    "ID3D12Device10", "ID3D12CommandQueue", "ID3D12Fence", "ID3D12CommandAllocator",
    "ID3D12GraphicsCommandList7", "ID3D12Resource", "ID3D12Heap", "ID3D12DescriptorHeap",
    "ID3D12RootSignature", "ID3D12PipelineState", "ID3D12CommandSignature", "ID3D12QueryHeap",
    "ID3D12InfoQueue", "ID3D12DeviceRemovedExtendedDataSettings1", "ID3D12DeviceRemovedExtendedData2",
    "ID3D12Debug1", "ID3D12DeviceConfiguration",
]
# Interfaces that extend IUnknown alone but whose method table begins with another's, so
# the object answers that one too: ID3D12Debug1 begins with ID3D12Debug's EnableDebugLayer.
ALSO = {"ID3D12Debug1": ["ID3D12Debug"]}
# Answered by the classes' shared base (reference counts, interface queries, names).
SHARED = {"QueryInterface", "AddRef", "Release", "SetName", "GetDevice"}


def parse():
    interfaces = {}
    for path in HEADERS:
        text = open(path).read()
        # Only the C++ declarations, with the branch taken on this system.
        text = re.sub(r"#if defined\(_MSC_VER\) \|\| !defined\(_WIN32\)\n(.*?)#else\n.*?#endif", r"\1", text,
                      flags=re.S)
        for m in re.finditer(r"\n    (\w+) : public (\w+)\n    \{\n    public:\n(.*?)\n    \};", text, re.S):
            name, base, body = m.groups()
            methods = []
            for d in re.finditer(r"virtual (.*?)STDMETHODCALLTYPE (\w+)\((.*?)\) = 0;", body, re.S):
                ret, method, params = d.groups()
                params = re.sub(r"\b_[A-Z][A-Za-z_]*\([^()]*(\([^()]*\))?[^()]*\)\s*", "", params)
                params = re.sub(r"\b_(In|Out|Inout)[A-Za-z_]*\s+", "", params)
                params = " ".join(params.split())
                if params == "void":
                    params = ""
                methods.append((" ".join(ret.split()), method, params))
            interfaces[name] = (base, methods)
    return interfaces


def chain(interfaces, name):
    out = []
    while name in interfaces:
        out.append(name)
        name = interfaces[name][0]
    return list(reversed(out))


def unnamed(param):
    """The parameter's type, its name kept as a comment: the stubs use none of them."""
    m = re.match(r"(.*?)\s*(\w+)\s*((\[[^\]]*\]\s*)*)$", param.strip())
    kind, name, array = m.group(1), m.group(2), m.group(3).replace(" ", "")
    return f"{kind} /*{name}*/{array}"


def fallback(ret):
    if ret == "HRESULT":
        return "E_NOTIMPL"
    if ret == "void":
        return None
    if ret.endswith("*"):
        return "nullptr"
    return ret + "{}"


def main():
    interfaces = parse()
    w = sys.stdout.write
    w("#pragma once\n// Made by tools/d3d12_stubs.py from the system's Direct3D 12 headers; do not edit.\n")
    w("// Each class answers every method of its interface with \"not implemented\" (E_NOTIMPL,\n")
    w("// zeros or nothing), after telling notImplemented the method's name.\n\n")
    w("#include \"platform/gfx/d3d12_api.h\"\n\nnamespace qv::plat::gfx {\n")
    for name in WANTED:
        links = chain(interfaces, name)
        w(f"\nclass {name[6:]}Stubs : public {name} {{\npublic:\n    using Interface = {name};\n")
        w("    static bool answers(REFIID iid)\n    {\n")
        checks = " || ".join(f"iid == __uuidof({n})" for n in ["IUnknown"] + ALSO.get(name, []) + links)
        w(f"        return {checks};\n    }}\n\nprotected:\n")
        w("    virtual void notImplemented(const char* method) = 0;\n\npublic:\n")
        seen = set()
        for link in links:
            for ret, method, params in interfaces[link][1]:
                key = (method, params)
                if method in SHARED or key in seen:
                    continue
                seen.add(key)
                plist = ", ".join(unnamed(p) for p in params.split(",")) if params else ""
                w(f"    {ret} STDMETHODCALLTYPE {method}({plist}) override\n    {{\n")
                w(f"        notImplemented(\"{link}::{method}\");\n")
                value = fallback(ret)
                if value:
                    w(f"        return {value};\n")
                w("    }\n")
        w("};\n")
    w("\n} // namespace qv::plat::gfx\n")


main()
