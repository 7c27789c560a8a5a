#!/usr/bin/env python3
"""Checks the file-local names of one batch of a unity build.

usage: unityNames.py <stamp> <source>...

The sources of a batch (cmake/LanthornUnity.cmake) are compiled as one file.
A name that two of them keep to themselves (in an anonymous namespace, or
declared `static`, or a `using` alias or a constant at namespace scope) then
meets itself: at best the compiler stops on a redefinition, at worst one
file's call picks the other file's overload without a word. This lists each
file's names, with the named namespaces around them, and fails naming the two
files and the name when any name appears in two files. On success it writes
<stamp>.
"""

import re
import sys

TOKEN = re.compile(
    r"""
    (?P<skip>//[^\n]*|/\*.*?\*/)                       # comments
  | (?P<string>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"   # raw strings
      | (?:u8|u|U|L)?"(?:\\.|[^"\\\n])*"
      | '(?:\\.|[^'\\\n])*')
  | (?P<pp>^[ \t]*\#(?:\\\n|[^\n])*)                   # preprocessor lines
  | (?P<ident>[A-Za-z_]\w*)
  | (?P<punct>::|[{}()\[\];=<>,:])
  | (?P<other>\S)
    """,
    re.VERBOSE | re.DOTALL | re.MULTILINE,
)

TYPE_KEYS = {"class", "struct", "union", "enum"}
# GoogleTest finds a type's printer by this name: its overloads are meant to meet.
UNIQUE_EXEMPT = {"PrintTo"}
SPECIFIERS = {"static", "inline", "constexpr", "const", "consteval", "constinit", "extern", "thread_local",
              "volatile", "mutable", "typename", "unsigned", "signed", "long", "short"}


def tokens(text):
    for match in TOKEN.finditer(text):
        kind = match.lastgroup
        if kind in ("skip", "pp"):
            continue
        if kind == "delim":
            kind = "string"
        yield kind, match.group(0)


def strip_brackets(statement, open_, close):
    """Drops what stands inside `open_`..`close` pairs (template arguments, attributes)."""
    out, depth = [], 0
    for kind, text in statement:
        if text == open_:
            depth += 1
            continue
        if text == close and depth:
            depth -= 1
            continue
        if not depth:
            out.append((kind, text))
    return out


def after_pair(statement, open_, close):
    """What follows the `open_`..`close` pair the statement starts with; None when it never closes."""
    depth = 0
    for i, (_, text) in enumerate(statement):
        if text == open_:
            depth += 1
        elif text == close:
            depth -= 1
            if depth == 0:
                return statement[i + 1:]
    return None


def declared_name(statement, local):
    """The name a namespace-scope statement declares, if it is file-local."""
    words = [text for _, text in statement]
    if not words or words[0] in ("namespace", "static_assert", "friend", "template") and len(words) < 2:
        return None
    # template <...> prefixes and leading [[attributes]]
    # (`[[gnu::always_inline]] inline T f(...)`).
    while words and (words[0] == "template" or words[:2] == ["[", "["]):
        if words[0] == "template":
            statement = after_pair(statement[1:], "<", ">")
        else:
            statement = after_pair(statement, "[", "]")
        if statement is None:
            return None
        words = [text for _, text in statement]
    if not words or words[0] in ("static_assert", "namespace", "extern", "friend"):
        return None
    if words[0] == "using":
        # `using X = ...;` is a name of this file wherever it stands (two
        # files may repeat one alias word for word: that names the same type);
        # using-declarations and `using namespace` declare nothing new.
        if len(words) > 2 and words[2] == "=":
            aliased = " ".join(words[3:])
            # `core::rect<s32>` and `rect<s32>` seen from within orvane:: alike.
            return words[1], re.sub(r"\b\w+ :: ", "", aliased).replace(":: ", "")
        return None
    if words[0] == "typedef":
        idents = [text for kind, text in statement if kind == "ident"]
        return idents[-1] if idents else None
    is_static = "static" in words[: words.index("(")] if "(" in words else "static" in words
    is_const = any(w in ("const", "constexpr") for w in words[: next(
        (i for i, w in enumerate(words) if w in ("(", "=", "{", "[")), len(words))])
    # Types: class/struct/union/enum [class] Name.
    plain = [t for t in strip_brackets(statement, "[", "]")]
    plain_words = [text for _, text in plain]
    lead = 0
    while lead < len(plain_words) and plain_words[lead] in SPECIFIERS:
        lead += 1
    if lead < len(plain_words) and plain_words[lead] in TYPE_KEYS:
        rest = plain_words[lead + 1:]
        if rest and rest[0] in ("class", "struct"):
            rest = rest[1:]
        # `struct X {` or `struct X : Base {`, not `struct X* f(...)`.
        if rest and re.match(r"[A-Za-z_]\w*$", rest[0]) and (len(rest) == 1 or rest[1] in ("{", ":", "final", ";")):
            return rest[0] if local else None
        if rest and rest[0] in ("{", ":"):
            return None  # an unnamed enum or struct
    # Functions and variables: the last name before the first of ( = { [ ;
    # A qualified name (`Class::member`) defines what was declared elsewhere.
    idents = []
    angle = 0
    previous = None
    for kind, text in statement:
        if text == "<":
            angle += 1
        elif text == ">" and angle:
            angle -= 1
        elif angle:
            continue
        elif text in ("(", "=", "{", "[", ";"):
            break
        elif kind == "ident":
            idents.append((text, previous == "::"))
        previous = text
    if not idents or any(text == "operator" for text, _ in idents):
        return None
    name, qualified = idents[-1]
    if qualified or name in UNIQUE_EXEMPT:
        return None
    opens = next((text for _, text in statement if text in ("(", "=", "{", "[", ";")), ";")
    if opens == "(" and re.fullmatch(r"[A-Z][A-Z0-9_]*", name):
        return None  # a macro's invocation (TEST, MATCHER_P, BENCHMARK, ...)
    if name in SPECIFIERS or name in TYPE_KEYS:
        return None
    if local or is_static:
        return name
    # A constant at namespace scope has internal linkage too.
    if is_const and opens != "(" and "inline" not in words and "extern" not in words:
        return name
    return None


def file_local_names(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    names = {}
    # Scopes: ("ns", name), ("anon", None), ("linkage", None) or ("block", None).
    scopes = []
    statement = []
    paren = 0
    for kind, text in tokens(text):
        at_namespace = all(s[0] != "block" for s in scopes)
        if not at_namespace:
            if text == "{":
                scopes.append(("block", None))
            elif text == "}":
                scopes.pop()
            continue
        if text == "(":
            paren += 1
        elif text == ")":
            paren = max(0, paren - 1)
        if paren:
            statement.append((kind, text))
            continue
        if text == "{":
            words = [t for _, t in statement]
            if words[:1] == ["namespace"] or words[:2] == ["inline", "namespace"]:
                named = [w for w in words if w not in ("inline", "namespace", "::")]
                scopes.append(("ns", "::".join(named)) if named else ("anon", None))
            elif words[:1] == ["extern"] and len(words) == 2 and words[1].startswith('"'):
                scopes.append(("linkage", None))
            else:
                local = any(s[0] == "anon" for s in scopes)
                add(names, scopes, declared_name(statement, local))
                scopes.append(("block", None))
                # What follows the body up to ';' (`struct X {...} x;`) is dropped.
            statement = []
            continue
        if text == "}":
            if scopes:
                scopes.pop()
            statement = []
            continue
        if text == ";":
            local = any(s[0] == "anon" for s in scopes)
            add(names, scopes, declared_name(statement + [("punct", ";")], local))
            statement = []
            continue
        statement.append((kind, text))
    return names


def add(names, scopes, declared):
    """Records a declared name, or an alias as (name, aliased text)."""
    if not declared:
        return
    name, alias = declared if isinstance(declared, tuple) else (declared, None)
    names.setdefault((namespace_of(scopes), name), alias)


def namespace_of(scopes):
    return "::".join(s[1] for s in scopes if s[0] == "ns")


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    stamp, sources = argv[0], argv[1:]
    owner = {}
    clashes = []
    for source in sources:
        for key, alias in sorted(file_local_names(source).items()):
            if key in owner and owner[key][0] != source and (alias is None or owner[key][1] != alias):
                clashes.append((key, owner[key][0], source))
            owner.setdefault(key, (source, alias))
    for (namespace, name), first, second in clashes:
        qualified = f"{namespace}::{name}" if namespace else name
        print(f"error: unity batch: {first} and {second} both keep a file-local '{qualified}'; "
              "rename one (after its file) or keep one of the files out of the batch", file=sys.stderr)
    if clashes:
        return 1
    with open(stamp, "w") as f:
        f.write("".join(s + "\n" for s in sources))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
