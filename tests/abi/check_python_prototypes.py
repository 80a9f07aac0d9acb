"""The Python package's prototypes (python/quorvex/_abi.py) against the
public header and the export list: the same names, and for each the ctypes
types that the header's declaration calls for.

    check_python_prototypes.py HEADER EXPORT_LIST ABI_PY

_abi.py is read, not imported, so this needs no NumPy.
"""

import ast
import re
import sys

# C type (const dropped, spaces removed) -> the name _abi.py uses for it.
CTYPES = {
    "void": "None",
    "int32_t": "c_int32",
    "double": "c_double",
    "int32_t*": "P_int32",
    "double*": "P_double",
    "HungarianProblem*": "P_problem",
}

DECLARATION = re.compile(
    r"QUORVEX_API\s+([\w\s\*]+?)\s*\b(\w+)\s*\(([^)]*)\)\s*QUORVEX_NOEXCEPT\s*;", re.S)


def c_type(text, named):
    """'const int32_t *values' (named) -> 'int32_t*'; 'int32_t' -> 'int32_t'."""
    text = re.sub(r"\bconst\b", " ", text)
    if named:
        text = re.sub(r"\w+\s*$", "", text)
    return re.sub(r"\s+", "", text)


def header_prototypes(path):
    source = re.sub(r"/\*.*?\*/", " ", open(path).read(), flags=re.S)
    found = {}
    for result, name, params in DECLARATION.findall(source):
        params = params.strip()
        args = [] if params in ("", "void") else [c_type(p, named=True) for p in params.split(",")]
        result = c_type(result, named=False)
        found[name] = (CTYPES.get(result, "?" + result),
                       tuple(CTYPES.get(a, "?" + a) for a in args))
    return found


def listed_exports(path):
    names = []
    for line in open(path):
        if line.strip() and not line.startswith("#"):
            names.append(line.split()[0])
    return names


def python_prototypes(path):
    tree = ast.parse(open(path).read(), path)
    for node in tree.body:
        if isinstance(node, ast.Assign) and any(
                isinstance(t, ast.Name) and t.id == "PROTOTYPES" for t in node.targets):
            table = {}
            for key, value in zip(node.value.keys, node.value.values):
                result, args = value.elts
                result = "None" if isinstance(result, ast.Constant) else ast.unparse(result)
                table[key.value] = (result, tuple(ast.unparse(a) for a in args.elts))
            return table
    raise SystemExit(f"{path}: no PROTOTYPES table")


def main(header, export_list, abi_py):
    declared = header_prototypes(header)
    listed = listed_exports(export_list)
    python = python_prototypes(abi_py)
    faults = []
    for name in sorted(set(listed) ^ set(declared)):
        where = "the export list" if name in listed else "the header"
        faults.append(f"{name}: only in {where}")
    for name in sorted(set(listed) ^ set(python)):
        where = "the export list" if name in listed else "_abi.py"
        faults.append(f"{name}: only in {where}")
    for name in sorted(set(declared) & set(python)):
        if declared[name] != python[name]:
            faults.append(f"{name}: header wants {declared[name]}, _abi.py has {python[name]}")
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"{len(listed)} exports: header, export list and _abi.py agree")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
