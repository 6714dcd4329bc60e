#!/usr/bin/python3
"""Writes the effect catalogue and the effect definitions text of the layer model.

    gen_catalogue.py [--check]

Reads catalogue.txt and effect_table.txt beside this script and writes
src/layers/effect_catalogue.cpp and src/layers/effect_definitions_text.cpp. With --check it
writes nothing and fails when the committed sources differ from what it would write.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OUT_CATALOGUE = os.path.join(ROOT, "src", "layers", "effect_catalogue.cpp")
OUT_DEFINITIONS = os.path.join(ROOT, "src", "layers", "effect_definitions_text.cpp")

# The flag and factor a kind has when the table leaves them out.
USUAL_FLAG_FACTOR = {0: ("1", "1"), 13: ("1", "1"), 14: ("1", "1"), 15: ("1", "1"), 16: ("1", "1"),
                     1: ("0", "0"), 2: ("0", "0"), 3: ("0", "0"), 6: ("0", "0"), 7: ("0", "0"),
                     10: ("0", "0"), 11: ("0", "1"), 12: ("0", "1")}

PARAM_RE = re.compile(
    r'^(?P<index>\d+) "(?P<name>[^"]*)": k(?P<kind>\d+) '
    r'(?P<default>"[^"]*"|-?\d+|[a-z]+)'
    r'(?: \[(?P<min>empty|-?\d+|[a-z]+)\.\.(?P<max>-?\d+|[a-z]+)\])?'
    r'(?: \{(?P<flag>\d+), (?P<factor>[\d.]+)\})?$')


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def read_catalogue():
    tables = {"group": [], "effect": [], "description": [], "parameter": []}
    with open(os.path.join(HERE, "catalogue.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            tag, index, text = line.split(" ", 2)
            if int(index) != len(tables[tag]):
                sys.exit(f"catalogue.txt: {tag} {index} out of order")
            tables[tag].append(text)
    return tables


def split_params(text):
    """Splits a parameter list at the semicolons that are not inside quotes or parentheses."""
    parts, depth, quoted, cur = [], 0, False, ""
    for ch in text:
        if ch == '"':
            quoted = not quoted
        elif not quoted and ch == "(":
            depth += 1
        elif not quoted and ch == ")":
            depth -= 1
        if ch == ";" and not quoted and depth == 0:
            parts.append(cur.strip())
            cur = ""
        else:
            cur += ch
    if cur.strip():
        parts.append(cur.strip())
    return parts


def parse_param(text, subst):
    m = PARAM_RE.match(text)
    if not m:
        sys.exit(f"effect_table.txt: cannot read parameter: {text}")
    kind = int(m["kind"])
    default = subst.get(m["default"], m["default"])
    if default.startswith('"'):
        default = default[1:-1]
    lo, hi = m["min"], m["max"]
    if lo is None:
        if kind not in (2, 3, 6, 7):
            sys.exit(f"effect_table.txt: range left out for kind {kind}: {text}")
        lo, hi = "0", "0"
    lo = "" if lo == "empty" else subst.get(lo, lo)
    hi = subst.get(hi, hi)
    if m["flag"] is None:
        flag, factor = USUAL_FLAG_FACTOR[kind]
    else:
        flag, factor = m["flag"], m["factor"]
    return {"index": int(m["index"]), "name": m["name"], "kind": kind, "default": default,
            "min": lo, "max": hi, "flag": flag, "factor": factor}


def read_table():
    macros, rows = {}, []
    with open(os.path.join(HERE, "effect_table.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("macro "):
                head, body = line[6:].split(":", 1)
                macros[head.split("(")[0]] = body
            elif line.startswith("| "):
                cells = [c.strip() for c in line.strip("|").split("|")]
                rows.append((int(cells[0]), cells[1].strip('"'), int(cells[2]), cells[3]))
    # The mask group M(t), its short form M4(t) and the sticker group S(pattern, last).
    m_body = macros["M"].split("parameters", 1)[1].strip().rstrip(".")
    s_body = macros["S"].split("parameters", 1)[1].strip().rstrip(".")
    groups = {"M": split_params(m_body), "S": split_params(s_body)}
    groups["M4"] = groups["M"][1:]
    return groups, rows


def expand(groups, cell):
    if cell == "none":
        return []
    params = []
    for part in split_params(cell):
        g = re.match(r'^(M4|M|S)\((.*)\)$', part)
        if g:
            args = [a.strip() for a in split_params(g[2].replace(",", ";"))]
            if g[1] in ("M", "M4"):
                subst = {"t": args[0]}
            else:
                subst = {"pattern": args[0], "last": args[1]}
            params += [parse_param(p, subst) for p in groups[g[1]]]
        else:
            params.append(parse_param(part, {}))
    return params


def build_definitions(catalogue):
    groups, rows = read_table()
    tokens, records = [], 0
    seen = set()
    for effect_id, name, count, cell in rows:
        if effect_id in seen or not 0 <= effect_id < 106:
            sys.exit(f"effect_table.txt: bad or repeated id {effect_id}")
        seen.add(effect_id)
        if catalogue["effect"][effect_id] != name:
            sys.exit(f"effect_table.txt: id {effect_id} is named {name!r}, the catalogue says "
                     f"{catalogue['effect'][effect_id]!r}")
        params = expand(groups, cell)
        if len(params) != count:
            sys.exit(f"effect_table.txt: id {effect_id} lists {len(params)} parameters, not {count}")
        tokens += [str(effect_id), str(count)]
        for p in params:
            if catalogue["parameter"][p["index"]] != p["name"]:
                sys.exit(f"effect_table.txt: parameter {p['index']} is not {p['name']!r}")
            tokens += [str(p["index"]), str(p["kind"]), p["default"], p["min"], p["max"],
                       p["flag"], p["factor"]]
            records += 1
    if len(seen) != 106:
        sys.exit("effect_table.txt: not every effect id is listed")
    text = "".join(t + "|" for t in tokens)
    return text, len(tokens), records


def catalogue_source(c):
    def table(name, entries):
        body = "\n".join(f"    wxTRANSLATE({c_string(e)})," for e in entries)
        return f"const wxString {name}[{len(entries)}] = {{\n{body}\n}};\n"
    return ("// Generated by tools/layers/gen_catalogue.py from tools/layers/catalogue.txt; do not edit.\n"
            "#include \"layers/effect_catalogue.h\"\n\n#include <wx/intl.h>\n\n"
            + table("EFFECT_GROUPS", c["group"]) + "\n"
            + table("EFFECT_NAMES", c["effect"]) + "\n"
            + table("EFFECT_DESCRIPTIONS", c["description"]) + "\n"
            + table("PARAMETER_NAMES", c["parameter"]))


def definitions_source(text, tokens, records):
    chunks = [text[i:i + 96] for i in range(0, len(text), 96)]
    body = "\n".join("    " + c_string(ch) for ch in chunks)
    return ("// Generated by tools/layers/gen_catalogue.py from tools/layers/effect_table.txt; do not edit.\n"
            f"// {len(text)} characters, {tokens} tokens, {records} parameter records.\n"
            "#include \"layers/effect_definitions.h\"\n\n"
            f"const char EFFECT_DEFINITIONS[] =\n{body};\n")


def main():
    check = "--check" in sys.argv[1:]
    catalogue = read_catalogue()
    text, tokens, records = build_definitions(catalogue)
    outputs = {OUT_CATALOGUE: catalogue_source(catalogue),
               OUT_DEFINITIONS: definitions_source(text, tokens, records)}
    stale = False
    for path, content in outputs.items():
        old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
        if old == content:
            continue
        if check:
            print(f"{path} is out of date", file=sys.stderr)
            stale = True
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(content)
    print(f"definitions: {len(text)} characters, {tokens} tokens, {records} parameter records")
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
