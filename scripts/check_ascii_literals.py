#!/usr/bin/env python3
"""Rejects non-ASCII bytes inside narrow string and character literals in src/.

Usage: check_ascii_literals.py [SRC_DIR]     (default: src/ beside this script's folder)
       check_ascii_literals.py --self-test

A narrow literal ("...", R"(...)", '...') is read as bytes whose meaning depends on the
compiler's execution character set; non-ASCII text belongs in u8/u/U/L literals or in
escapes. Comments may hold any UTF-8.
"""

import os
import sys
import tempfile

SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".inl")
WIDE_PREFIXES = {"u8", "u", "U", "L", "u8R", "uR", "UR", "LR"}


def is_ident(c):
    return 0x30 <= c <= 0x39 or 0x41 <= c <= 0x5A or 0x61 <= c <= 0x7A or c == 0x5F or c >= 0x80


def scan(data):
    """Line numbers of narrow literals that hold a byte above 0x7F, one per literal."""
    bad = []
    i, n, line = 0, len(data), 1
    while i < n:
        c = data[i]
        if c == 0x0A:
            line += 1
            i += 1
        elif data.startswith(b"//", i):
            end = data.find(b"\n", i)
            i = n if end < 0 else end
        elif data.startswith(b"/*", i):
            end = data.find(b"*/", i + 2)
            end = n if end < 0 else end + 2
            line += data.count(b"\n", i, end)
            i = end
        elif c in b"0123456789" or (c == 0x2E and i + 1 < n and data[i + 1] in b"0123456789"):
            # A number, with its digit separators (1'000) and exponent signs.
            i += 1
            while i < n and (is_ident(data[i]) or data[i] in b".'" or
                             (data[i] in b"+-" and data[i - 1] in b"eEpP")):
                i += 1
        elif is_ident(c):
            start = i
            while i < n and is_ident(data[i]):
                i += 1
            word = data[start:i].decode("latin-1")
            if i < n and data[i] in b"\"'":
                prefix = word if word in WIDE_PREFIXES or word == "R" else None
                if prefix is not None:
                    i, line = literal(data, i, line, prefix, bad)
        elif c in b"\"'":
            i, line = literal(data, i, line, "", bad)
        else:
            i += 1
    return bad


def literal(data, i, line, prefix, bad):
    """Skips the literal that starts at the quote data[i]; returns the position after it."""
    n = len(data)
    quote = data[i]
    first = line
    open_paren = data.find(b"(", i)
    if prefix.endswith("R") and quote == 0x22 and open_paren >= 0:
        delim = data[i + 1:open_paren]
        close = data.find(b")" + delim + b'"', open_paren)
        end = n if close < 0 else close + len(delim) + 2
        body = data[open_paren + 1:close if close >= 0 else n]
    else:
        j = i + 1
        while j < n and data[j] != quote and data[j] != 0x0A:
            j += 2 if data[j] == 0x5C else 1
        end = min(j + 1, n)
        body = data[i + 1:j]
    narrow = prefix in ("", "R")
    if narrow and any(b >= 0x80 for b in body):
        bad.append(first)
    return end, line + data.count(b"\n", i, end)


def check(src):
    problems = []
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(SOURCE_EXT):
                path = os.path.join(dirpath, name)
                with open(path, "rb") as f:
                    for number in scan(f.read()):
                        problems.append((os.path.relpath(path, src), number))
    return problems


def self_test():
    cases = [
        (b'const char* a = "caf\xc3\xa9";\n', [1]),
        (b'// caf\xc3\xa9 in a comment\n/* \xc3\xa9\n \xc3\xa9 */ int x = 1\'000\'000;\n', []),
        (b'auto a = u8"\xc3\xa9"; auto b = u"\xc3\xa9"; auto c = L"\xc3\xa9"; auto d = U"\xc3\xa9";\n', []),
        (b'char c = \'"\'; const char* s = "\\"x";\n\n const char* t = "ok \\" \xc3\xa9";\n', [3]),
        (b'const char* r = R"x(line\n "\xc3\xa9" )x";\nconst char* q = u8R"(\xc3\xa9)";\n', [1]),
        (b'int u = 0; const char* s = "a" "b\xe2\x80\x94";\nchar k = \'\xc3\xa9\';\n', [1, 2]),
        (b'double e = 1e+5; const char* s = "\\xc3\\xa9";\n', []),
    ]
    failed = 0
    for text, expected in cases:
        got = scan(text)
        if got != expected:
            failed += 1
            print(f"check_ascii_literals self-test FAILED on {text!r}: expected lines {expected}, got {got}",
                  file=sys.stderr)
    # The whole path through a folder: one bad file is reported with its line.
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(os.path.join(tmp, "src", "foundation"))
        with open(os.path.join(tmp, "src", "foundation", "Bad.cpp"), "wb") as f:
            f.write(b'// \xc3\xa9\nconst char* s = "\xc3\xa9";\n')
        got = check(os.path.join(tmp, "src"))
        if got != [(os.path.join("foundation", "Bad.cpp"), 2)]:
            failed += 1
            print(f"check_ascii_literals self-test FAILED on a folder: got {got}", file=sys.stderr)
    if failed:
        return 1
    print("check_ascii_literals self-test passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    src = os.path.normpath(argv[1] if len(argv) > 1 else
                           os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src"))
    problems = check(src)
    for rel, number in problems:
        print(f"{os.path.join(os.path.basename(src), rel)}:{number}: non-ASCII byte in a narrow string literal "
              "(use u8\"...\", u\"...\" or an escape)", file=sys.stderr)
    if problems:
        print(f"check_ascii_literals: {len(problems)} narrow literal(s) with non-ASCII bytes", file=sys.stderr)
        return 1
    print("check_ascii_literals: every narrow literal is ASCII")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
