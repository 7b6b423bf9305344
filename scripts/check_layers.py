#!/usr/bin/env python3
"""Checks that every #include "..." in src/ goes down the layers, never up or sideways.

Usage: check_layers.py [SRC_DIR]     (default: src/ beside this script's folder)
       check_layers.py --self-test

A folder may include its own headers and those of the folders it needs, directly or
through another folder it needs (NEEDS below, in building order). ldraw/model and
ldraw/meta form one library with a one-way rule: meta may use model, model may use
from meta only MODEL_USES_FROM_META.
"""

import os
import re
import sys
import tempfile

# Folder under src/ -> folders it needs directly. A file belongs to the longest folder
# that prefixes its path (foundation/platform is part of foundation).
NEEDS = {
    "foundation": [],
    "foundation/gl": ["foundation"],      # OpenGL drawing helpers, linked by render
    "foundation/wx": ["foundation"],      # wxBase string conversions
    "foundation/image": ["foundation"],   # pictures in memory, PNG decoding
    "ldraw/model": ["foundation", "foundation/wx"],
    "ldraw/meta": ["ldraw/model", "foundation", "foundation/wx"],
    "ldraw/library": ["ldraw/model", "ldraw/meta", "foundation", "foundation/wx", "foundation/image"],
    "render": ["ldraw/library", "ldraw/model", "ldraw/meta", "foundation", "foundation/gl", "foundation/wx"],
    "render/gl": ["render", "foundation", "foundation/gl"],   # OpenGL side of the renderer (GLEW)
    "render/canvas": ["render/gl", "foundation/wx"],          # the wx OpenGL canvas (wx GUI and gl)
    "app": ["render", "render/gl", "render/canvas"],
    "dialogs/common": ["app"],
    "actions": ["app", "dialogs/common"],
    "gui": ["render", "app", "actions"],
    "edit": ["ldraw/model", "ldraw/meta", "ldraw/library", "app", "actions"],
    "view": ["render", "gui", "edit"],
    "generated": ["ldraw/model", "ldraw/meta", "ldraw/library", "render", "edit", "view"],
    "bins": ["ldraw/library", "render", "gui", "edit"],
    "script": ["ldraw/model", "ldraw/library", "edit", "view"],
    "export": ["render", "dialogs/common", "edit", "view"],
    "dialogs/placement": ["dialogs/common", "edit", "view"],
    "dialogs/structure": ["dialogs/common", "edit"],
    "dialogs/meta": ["ldraw/meta", "dialogs/common", "edit"],
    "dialogs/generated": ["dialogs/common", "edit", "generated"],
    "main": ["app", "dialogs/common"],    # the program: the application object joins every subsystem
}

# The only ldraw/meta headers that ldraw/model may include: the vocabulary and keyword
# table, the factory the line parser makes meta lines with, and the meta classes that
# the document's own passes read (header, steps, BFC, MPD split, shadow content, groups,
# analysis).
MODEL_USES_FROM_META = {
    "ldraw/meta/TLDVocabulary.h",
    "ldraw/meta/TLDKeywordTable.h",
    "ldraw/meta/TLDMetaFactory.h",
    "ldraw/meta/TCommentMetaLine.h",
    "ldraw/meta/TLDTextMetaLine.h",
    "ldraw/meta/TLDGenericMetaLine.h",
    "ldraw/meta/TLDSimpleMetaLine.h",
    "ldraw/meta/TLDStepMetaLine.h",
    "ldraw/meta/TLDBFCMetaLine.h",
    "ldraw/meta/TShadowOffsetMetaLine.h",
    "ldraw/meta/TZarvoMetaLine.h",
    "ldraw/meta/TLDFileTypeMetaLine.h",
    "ldraw/meta/TLDTexMapMetaLine.h",
    "ldraw/meta/TContentMetaLine.h",
    "ldraw/meta/TGroupMetaLine.h",
    "ldraw/meta/TBufExchgMetaLine.h",
    "ldraw/meta/TLDUserRefMetaLine.h",
    "ldraw/meta/TMirrorInfoMetaLine.h",
    "ldraw/meta/TLDHintsMetaLine.h",
    "ldraw/meta/TRotStepInfo.h",
    "ldraw/meta/TLDKeywordsMetaLine.h",
    "ldraw/meta/TScriptMetaLine.h",
}

# Folders that never need a display: no OpenGL or X11 headers there.
NO_DISPLAY = {"foundation", "foundation/wx", "foundation/image", "ldraw/model", "ldraw/meta", "ldraw/library", "edit",
              "generated", "script"}
DISPLAY_HEADER = re.compile(r"^(GL|GLES\d?|EGL|X11)/|^glew\.h$")

SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def allowed_folders():
    closed = {}

    def close(folder, seen):
        if folder in closed:
            return closed[folder]
        if folder in seen:
            raise SystemExit("check_layers: the layer table has a cycle through " + folder)
        result = {folder}
        for need in NEEDS[folder]:
            result |= close(need, seen | {folder})
        closed[folder] = result
        return result

    for folder in NEEDS:
        close(folder, set())
    return closed


def folder_of(rel_path):
    """The layer folder of a path relative to src/, or None."""
    best = None
    for folder in NEEDS:
        if rel_path == folder or rel_path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def check(src):
    allowed = allowed_folders()
    problems = []
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        for name in sorted(filenames):
            if not name.endswith(SOURCE_EXT):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            own = folder_of(rel)
            if own is None:
                problems.append((rel, 0, "its folder is not in the layer table of scripts/check_layers.py"))
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    kind, target = m.groups()
                    include = line.strip()
                    if kind == "<":
                        if own in NO_DISPLAY and DISPLAY_HEADER.search(target):
                            problems.append((rel, number, f"{include}: {own} must not need a display "
                                             "(no OpenGL or X11 headers)"))
                        continue
                    # Project headers are named from src/; a bare name is a neighbour of the file.
                    local = os.path.normpath(os.path.join(os.path.dirname(rel), target)).replace(os.sep, "/")
                    if "/" not in target and os.path.exists(os.path.join(src, local)):
                        target = local
                    other = folder_of(target)
                    if other is None or other == own:
                        continue
                    if own == "ldraw/model" and other == "ldraw/meta":
                        if target not in MODEL_USES_FROM_META:
                            problems.append((rel, number, f"{include}: ldraw/model uses from ldraw/meta only the "
                                             "headers listed in MODEL_USES_FROM_META of scripts/check_layers.py"))
                    elif other not in allowed[own]:
                        may = ", ".join(sorted(allowed[own] - {own})) or "nothing outside itself"
                        problems.append((rel, number,
                                         f"{include}: {own} may not include from {other} (it may use: {may})"))
    return problems


def self_test():
    files = {
        "foundation/TGood.h": '#include <vector>\n#include "foundation/TString.h"\n',
        "foundation/platform/Sys.cpp": '#include "foundation/TGood.h"\n',
        "ldraw/meta/TMeta.cpp": '#include "ldraw/model/TLDFile.h"\n#include "TMeta.h"\n',
        "ldraw/meta/TMeta.h": "",
        "ldraw/model/TOk.cpp": '#include "ldraw/meta/TLDKeywordTable.h"\n',
        "render/TDraw.cpp": '#include <GL/gl.h>\n#include "foundation/gl/TGLDrawSink.h"\n',
        # Violations, one per file.
        "foundation/TBad.cpp": '#include "ldraw/model/TLDFile.h"\n',
        "foundation/TGlBad.cpp": '#include "foundation/gl/TGLDrawSink.h"\n',
        "ldraw/model/TUp.cpp": '// note\n#include "ldraw/meta/TUpperOnlyMetaLine.h"\n',
        "ldraw/model/TGl.cpp": "#include <GL/gl.h>\n",
        "ldraw/library/TLib.cpp": '#include "render/TRenderer.h"\n',
        "edit/TEdit.cpp": '#include "view/TView.h"\n',
        "misc/TStray.cpp": "",
    }
    expected = {"foundation/TBad.cpp:1", "foundation/TGlBad.cpp:1", "ldraw/model/TUp.cpp:2",
                "ldraw/model/TGl.cpp:1", "ldraw/library/TLib.cpp:1", "edit/TEdit.cpp:1", "misc/TStray.cpp"}
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src")
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(src, rel)), exist_ok=True)
            with open(os.path.join(src, rel), "w") as f:
                f.write(text)
        found = {f"{rel}:{number}" if number else rel for rel, number, _ in check(src)}
    if found != expected:
        print("check_layers self-test FAILED", file=sys.stderr)
        print("  expected: " + ", ".join(sorted(expected)), file=sys.stderr)
        print("  reported: " + ", ".join(sorted(found)), file=sys.stderr)
        return 1
    print("check_layers self-test passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    src = os.path.normpath(argv[1] if len(argv) > 1 else
                           os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src"))
    problems = check(src)
    for rel, number, text in problems:
        where = os.path.join(os.path.basename(src), rel) + (f":{number}" if number else "")
        print(f"layer violation: {where}: {text}", file=sys.stderr)
    if problems:
        print(f"check_layers: {len(problems)} include(s) break the layer table", file=sys.stderr)
        return 1
    print("check_layers: every include follows the layer table")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
