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
# that prefixes its path (foundation/platform is part of foundation). Where a folder has a
# library in src/CMakeLists.txt, the closure of its row must equal what that library links.
NEEDS = {
    "foundation": [],
    "foundation/gl": ["foundation"],      # OpenGL drawing helpers, linked by render/gl
    "foundation/wx": ["foundation"],      # wxBase string conversions and the file watcher
    "foundation/image": ["foundation"],   # pictures in memory, PNG decoding
    "ldraw/model": ["foundation"],
    "ldraw/meta": ["ldraw/model", "foundation"],
    "ldraw/library": ["ldraw/model", "ldraw/meta", "foundation", "foundation/image"],
    "render/texture": ["ldraw/library", "foundation/image", "foundation"],
    "render/font": ["render/texture", "foundation/image", "foundation"],   # FreeType, fontconfig
    "render": ["render/font", "render/texture", "ldraw/library", "ldraw/model", "ldraw/meta", "foundation"],
    "render/gl": ["render", "render/font", "render/texture", "foundation/gl", "foundation"],  # GLEW
    "render/canvas": ["render/gl", "foundation/wx"],          # the wx OpenGL canvas (wx GUI and gl)
    "app": ["render", "ldraw/library", "foundation"],         # the shell's core: no window, no OpenGL
    "app/shell": ["app", "render/canvas", "render/gl", "foundation/wx"],   # windows, the canvas
    "dialogs/common": ["app", "foundation/wx"],
    # The headless subsystems above the shell's core reach windows, dialogs and OpenGL only
    # through interfaces that app declares and the shell or the dialog layers implement.
    "gui": ["render", "app"],
    "edit": ["ldraw/model", "ldraw/meta", "ldraw/library", "app"],
    # Editing views and the action tables of the editing area, its menus, panels and tools.
    "view": ["render", "gui", "edit"],
    # Flexible-part generators run on the loading workers: the document, the library and the
    # headless mesh preparation only, never edit, view or gui.
    "generated": ["ldraw/model", "ldraw/meta", "ldraw/library", "render"],
    "generated/path": ["generated", "generated/spring"],
    "generated/spring": ["generated"],
    "bins": ["ldraw/library", "render", "gui", "edit"],
    # POV-Ray and JSON writers; the picture exporter is render/gl's, the export dialogs dialogs/export's.
    "export": ["render", "edit", "view", "generated"],
    # The editing views' painter and a view's picture export over the model painter (OpenGL).
    "view/gl": ["view", "render/gl"],
    "export/gl": ["export", "render/gl"],
    # Lua bindings, macros and animation: animation drives export through its frame source.
    "script": ["ldraw/model", "ldraw/library", "edit", "view", "generated", "bins", "export"],
    "dialogs/placement": ["dialogs/common", "edit", "view"],
    "dialogs/structure": ["dialogs/common", "edit", "dialogs/placement"],
    "dialogs/meta": ["ldraw/meta", "dialogs/common", "edit", "dialogs/placement", "generated", "script"],
    "dialogs/generated": ["dialogs/common", "edit", "generated", "generated/path", "dialogs/placement"],
    "dialogs/export": ["dialogs/common", "export"],
    "dialogs/bins": ["dialogs/common", "bins"],
    "dialogs/script": ["dialogs/common", "script"],
    "main": ["app/shell", "dialogs/common", "dialogs/bins", "dialogs/placement", "dialogs/structure", "dialogs/meta", "dialogs/generated", "dialogs/export", "gui", "edit", "view", "bins", "export", "script",
             "dialogs/script", "generated/path", "view/gl", "export/gl"],   # the program: the application object joins every subsystem
}

# Folders that never need a display: no OpenGL or X11 headers, and of wx only wxBase
# (WX_BASE_HEADERS). None of them may reach DISPLAY_FOLDERS through the table.
HEADLESS = {"foundation", "foundation/wx", "foundation/image", "ldraw/model", "ldraw/meta", "ldraw/library",
            "render/texture", "render/font", "render", "app", "gui", "edit", "view", "generated",
            "bins", "script", "export"}
DISPLAY_FOLDERS = {"app/shell", "render/gl", "render/canvas", "foundation/gl", "view/gl", "export/gl"}
DISPLAY_HEADER = re.compile(r"^(GL|GLES\d?|EGL|X11)/|^glew\.h$")

# The wx headers of wxBase (strings, files, streams and archives, the file watcher, threads,
# time, the event handler and loop, logging). Everything else of wx (core, adv, gl, net, ...)
# is refused in HEADLESS folders. Add only headers that wxBase itself provides.
WX_BASE_HEADERS = {
    "any.h", "anystr.h", "apptrait.h", "archive.h", "arrstr.h", "atomic.h", "base64.h", "buffer.h",
    "chartype.h", "clntdata.h", "cmdargs.h", "cmdline.h", "confbase.h", "config.h", "convauto.h", "crt.h",
    "datetime.h", "datstrm.h", "debug.h", "defs.h", "dir.h", "dynarray.h", "dynlib.h", "encconv.h",
    "event.h", "evtloop.h", "except.h", "ffile.h", "file.h", "fileconf.h", "filefn.h", "filename.h",
    "filesys.h", "fontenc.h", "fs_arc.h", "fs_filter.h", "fs_mem.h", "fs_zip.h", "fswatcher.h", "hash.h",
    "hashmap.h", "hashset.h", "init.h", "intl.h", "language.h", "list.h", "log.h", "longlong.h",
    "lzmastream.h", "math.h", "memory.h", "mimetype.h", "module.h", "msgout.h", "mstream.h",
    "numformatter.h", "object.h", "platform.h", "platinfo.h", "power.h", "process.h", "regex.h",
    "scopedarray.h", "scopedptr.h", "scopeguard.h", "sharedptr.h", "snglinst.h", "sstream.h",
    "stdpaths.h", "stdstream.h", "stopwatch.h", "strconv.h", "stream.h", "string.h", "stringimpl.h",
    "stringops.h", "strvararg.h", "sysopt.h", "tarstrm.h", "textbuf.h", "textfile.h", "thread.h",
    "time.h", "timer.h", "tls.h", "tokenzr.h", "translation.h", "txtstrm.h", "types.h", "uilocale.h",
    "unichar.h", "uri.h", "ustring.h", "utils.h", "variant.h", "vector.h", "version.h", "versioninfo.h",
    "weakref.h", "wfstream.h", "wxchar.h", "wxcrt.h", "wxcrtbase.h", "wxcrtvararg.h", "wxprec.h",
    "xlocale.h", "zipstrm.h", "zstream.h",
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

SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def allowed_folders(needs=None):
    needs = NEEDS if needs is None else needs
    closed = {}

    def close(folder, seen):
        if folder in closed:
            return closed[folder]
        if folder in seen:
            raise SystemExit("check_layers: the layer table has a cycle through " + folder)
        result = {folder}
        for need in needs[folder]:
            result |= close(need, seen | {folder})
        closed[folder] = result
        return result

    for folder in needs:
        close(folder, set())
    return closed


def folder_of(rel_path, needs=None):
    """The layer folder of a path relative to src/, or None."""
    best = None
    for folder in NEEDS if needs is None else needs:
        if rel_path == folder or rel_path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def check_table(needs=None, headless=None):
    """Rows of the table itself that break the display rule: a headless row reaching a display folder."""
    needs = NEEDS if needs is None else needs
    headless = HEADLESS if headless is None else headless
    allowed = allowed_folders(needs)
    problems = []
    for folder in sorted(headless):
        if folder not in needs:
            problems.append(("scripts/check_layers.py", 0, f"headless folder {folder} has no row in NEEDS"))
            continue
        for reached in sorted(allowed[folder] & DISPLAY_FOLDERS):
            problems.append(("scripts/check_layers.py", 0,
                             f"the headless row {folder} reaches {reached} (through NEEDS)"))
    return problems


def wx_refused(target):
    """True for a wx header that is not part of wxBase."""
    return target.startswith("wx/") and target[3:] not in WX_BASE_HEADERS


def check(src, needs=None, headless=None):
    needs = NEEDS if needs is None else needs
    headless = HEADLESS if headless is None else headless
    allowed = allowed_folders(needs)
    problems = []
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        for name in sorted(filenames):
            if not name.endswith(SOURCE_EXT):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            own = folder_of(rel, needs)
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
                        if own in headless and DISPLAY_HEADER.search(target):
                            problems.append((rel, number, f"{include}: {own} must not need a display "
                                             "(no OpenGL or X11 headers)"))
                        elif own in headless and wx_refused(target):
                            problems.append((rel, number, f"{include}: {own} must not need a display "
                                             "(of wx only the wxBase headers of WX_BASE_HEADERS)"))
                        continue
                    # Project headers are named from src/; a bare name is a neighbour of the file.
                    local = os.path.normpath(os.path.join(os.path.dirname(rel), target)).replace(os.sep, "/")
                    if "/" not in target and os.path.exists(os.path.join(src, local)):
                        target = local
                    other = folder_of(target, needs)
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


CMAKE_CALL = re.compile(r"\b(zarvo_library|add_executable|target_link_libraries)\s*\(([^)]*)\)")


def cmake_targets(text):
    """(target -> its src folders, target -> targets it links) from src/CMakeLists.txt."""
    text = re.sub(r"#[^\n]*", "", text)
    folders, links = {}, {}
    for command, args in CMAKE_CALL.findall(text):
        words = args.split()
        if not words:
            continue
        target, rest = words[0], words[1:]
        if command == "zarvo_library":
            folders[target] = rest
        elif command == "add_executable":
            folders[target] = sorted({os.path.dirname(source) for source in rest if "/" in source})
        else:
            links.setdefault(target, []).extend(rest)
    return folders, {target: [w for w in words if w in folders] for target, words in links.items()}


def check_cmake(text, needs=None):
    """The closure of each row with a library equals the closure of what that library links."""
    needs = NEEDS if needs is None else needs
    folders, links = cmake_targets(text)
    allowed = allowed_folders(needs)
    target_of = {}
    for target, own in folders.items():
        for folder in own:
            target_of[folder] = target
    where = "src/CMakeLists.txt"
    problems = []
    for target, own in sorted(folders.items()):
        unknown = [folder for folder in own if folder not in needs]
        if unknown:
            problems.append((where, 0, f"{target} builds {', '.join(unknown)}, which has no row in the layer table"))
            continue
        linked, todo = set(), [target]
        while todo:
            t = todo.pop()
            if t not in linked:
                linked.add(t)
                todo.extend(links.get(t, []))
        table = set()
        for folder in own:
            for reached in allowed[folder]:
                if reached not in target_of:
                    problems.append((where, 0, f"the layer table lets {folder} use {reached}, which no library builds"))
                else:
                    table.add(target_of[reached])
        for extra in sorted(linked - table):
            problems.append((where, 0, f"{target} links {extra} ({', '.join(folders[extra])}), "
                             f"which the layer table does not give {', '.join(own)}"))
        for missing in sorted(table - linked):
            problems.append((where, 0, f"the layer table lets {', '.join(own)} use {', '.join(folders[missing])}, "
                             f"but {target} does not link {missing}"))
    return problems


SELF_TEST_CMAKE = """
zarvo_library(zarvo_foundation foundation)
zarvo_library(zarvo_ldraw ldraw/model ldraw/meta)
target_link_libraries(zarvo_ldraw PUBLIC zarvo_foundation)  # comment (zarvo_render)
zarvo_library(zarvo_render render)
target_link_libraries(zarvo_render PUBLIC zarvo_ldraw)
zarvo_library(zarvo_render_gl render/gl)
target_link_libraries(zarvo_render_gl PUBLIC zarvo_render GLEW::GLEW)
zarvo_library(zarvo_app app)
target_link_libraries(zarvo_app PUBLIC zarvo_render)
zarvo_library(zarvo_app_shell app/shell)
target_link_libraries(zarvo_app_shell PUBLIC zarvo_app zarvo_render_gl)
add_executable(zarvo main/TApp.cpp)
target_link_libraries(zarvo PRIVATE zarvo_app_shell)
"""
SELF_TEST_NEEDS = {
    "foundation": [], "ldraw/model": ["foundation"], "ldraw/meta": ["ldraw/model"], "render": ["ldraw/meta"],
    "render/gl": ["render"], "app": ["render"], "app/shell": ["app", "render/gl"], "main": ["app/shell"],
}


def self_test():
    files = {
        "foundation/TGood.h": '#include <vector>\n#include "foundation/TString.h"\n',
        "foundation/platform/Sys.cpp": '#include "foundation/TGood.h"\n',
        "foundation/wx/WxThing.cpp": "#include <wx/string.h>\n#include <wx/fswatcher.h>\n",
        "ldraw/meta/TMeta.cpp": '#include "ldraw/model/TLDFile.h"\n#include "TMeta.h"\n',
        "ldraw/meta/TMeta.h": "",
        "ldraw/model/TOk.cpp": '#include "ldraw/meta/TLDKeywordTable.h"\n',
        "ldraw/library/TZip.cpp": "#include <wx/zipstrm.h>\n#include <wx/filename.h>\n",
        "render/gl/TDraw.cpp": '#include <GL/gl.h>\n#include "foundation/gl/TGLDrawSink.h"\n',
        "app/TOk.cpp": '#include "render/TRenderLists.h"\n#include "ldraw/library/TLDrawManager.h"\n',
        "app/shell/TFrame.cpp": '#include <wx/frame.h>\n#include "render/gl/TGLRenderer.h"\n'
                                '#include "render/canvas/TGLCanvas.h"\n',
        "edit/TEditOk.cpp": '#include <wx/string.h>\n#include "app/TNotifyHub.h"\n',
        # Violations, one per file.
        "foundation/TBad.cpp": '#include "ldraw/model/TLDFile.h"\n',
        "foundation/TGlBad.cpp": '#include "foundation/gl/TGLDrawSink.h"\n',
        "ldraw/model/TUp.cpp": '// note\n#include "ldraw/meta/TUpperOnlyMetaLine.h"\n',
        "ldraw/model/TGl.cpp": "#include <GL/gl.h>\n",
        "ldraw/library/TLib.cpp": '#include "render/TRenderer.h"\n',
        "edit/TEdit.cpp": '#include "view/TView.h"\n',
        "misc/TStray.cpp": "",
        "app/TUsesGL.cpp": '#include "render/gl/TGLRenderer.h"\n',
        "app/TUsesCanvas.h": '#include "render/canvas/TGLCanvas.h"\n',
        "app/TUsesShell.cpp": '#include "app/shell/TMainFrame.h"\n',
        "render/TWindow.cpp": "#include <wx/window.h>\n",
        "gui/TWidget.cpp": "#include <wx/window.h>\n",
        "view/TView3D.cpp": "#include <wx/glcanvas.h>\n",
        "bins/TBin.cpp": "#include <wx/aboutdlg.h>\n",
        "generated/TGenView.cpp": '#include "view/TEditorView.h"\n',
        "generated/TGenEdit.cpp": '#include "ldraw/meta/TPathMeta.h"\n#include "edit/TEditManager.h"\n',
        "generated/path/TPathOk.cpp": '#include "render/TRenderMesh.h"\n#include "ldraw/library/TLDrawManager.h"\n',
        "bins/TBinView.cpp": '#include "view/TEditorView.h"\n',
        "script/TScriptOk.cpp": '#include "bins/TPartBin.h"\n#include "export/TPovWriter.h"\n'
                                '#include "generated/TGen.h"\n#include "view/TEditorView.h"\n',
        "script/TScriptDlg.cpp": '#include "dialogs/common/TDlg.h"\n',
        "export/TExportOk.cpp": '#include "generated/TGen.h"\n#include "view/TCameraDef.h"\n',
        "export/TExportScript.cpp": '#include "script/TLuaObject.h"\n',
        "export/TExportDlg.cpp": '#include "dialogs/export/TPovDlg.h"\n',
        "dialogs/export/TPovDlg.cpp": '#include <wx/dialog.h>\n#include "export/TPovWriter.h"\n',
        "dialogs/export/TPovEdit.cpp": '#include "dialogs/placement/TPlacementPanel.h"\n',
        "dialogs/structure/TGroupDlg.cpp": '#include "dialogs/placement/TPlacementPanel.h"\n',
        "dialogs/placement/TPlaceMeta.cpp": '#include "dialogs/meta/TMetaDlg.h"\n',
        "dialogs/generated/TPathDlg.cpp": '#include "generated/TGen.h"\n#include "dialogs/placement/TPlacementPanel.h"\n',
        "dialogs/meta/THeaderDlg.cpp": '#include "script/TScriptManager.h"\n#include "generated/TGen.h"\n',
        "export/TExport.cpp": '#include "render/gl/TFrameBuffer.h"\n',
        "script/TScript.cpp": "#include <X11/Xlib.h>\n",
    }
    expected = {"foundation/TBad.cpp:1", "foundation/TGlBad.cpp:1", "ldraw/model/TUp.cpp:2",
                "ldraw/model/TGl.cpp:1", "ldraw/library/TLib.cpp:1", "edit/TEdit.cpp:1", "misc/TStray.cpp",
                "app/TUsesGL.cpp:1", "app/TUsesCanvas.h:1", "app/TUsesShell.cpp:1", "render/TWindow.cpp:1",
                "gui/TWidget.cpp:1", "view/TView3D.cpp:1", "bins/TBin.cpp:1", "generated/TGenView.cpp:1",
                "generated/TGenEdit.cpp:2", "bins/TBinView.cpp:1", "script/TScriptDlg.cpp:1",
                "export/TExportScript.cpp:1", "export/TExportDlg.cpp:1", "dialogs/export/TPovEdit.cpp:1",
                "dialogs/placement/TPlaceMeta.cpp:1",
                "export/TExport.cpp:1", "script/TScript.cpp:1"}
    failed = []
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src")
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(src, rel)), exist_ok=True)
            with open(os.path.join(src, rel), "w") as f:
                f.write(text)
        found = {f"{rel}:{number}" if number else rel for rel, number, _ in check(src)}
    if found != expected:
        failed.append("includes: expected " + ", ".join(sorted(expected)) + "; reported " + ", ".join(sorted(found)))

    # The table itself: the real one is clean; a headless row that reaches a display folder,
    # directly or through a row it needs, is reported.
    if check_table():
        failed.append("the real layer table breaks the display rule: " + str(check_table()))
    bad_table = dict(NEEDS, generated=["render", "dialogs/common"], **{"dialogs/common": ["app/shell"]})
    bad_table["gui"] = ["render", "app", "render/canvas"]
    bad_table["export"] = ["render", "render/gl"]
    reached = {text for _, _, text in check_table(bad_table)}
    want = {"the headless row generated reaches app/shell (through NEEDS)",
            "the headless row gui reaches render/canvas (through NEEDS)",
            "the headless row export reaches render/gl (through NEEDS)"}
    if not want <= reached:
        failed.append("table: expected " + ", ".join(sorted(want)) + "; reported " + ", ".join(sorted(reached)))
    bad_headless = {text for _, _, text in check_table(NEEDS, HEADLESS | {"app/shell"})}
    if not any("headless row app/shell reaches render/canvas" in text for text in bad_headless):
        failed.append("table: app/shell marked headless was not reported")

    # The link targets: the matching file passes; an extra link, a missing link and a library
    # of a folder without a row are each reported.
    if check_cmake(SELF_TEST_CMAKE, SELF_TEST_NEEDS):
        failed.append("cmake: the matching file was reported: " + str(check_cmake(SELF_TEST_CMAKE, SELF_TEST_NEEDS)))
    cases = [
        ("target_link_libraries(zarvo_app PUBLIC zarvo_render)",
         "target_link_libraries(zarvo_app PUBLIC zarvo_render zarvo_render_gl)",
         "zarvo_app links zarvo_render_gl (render/gl), which the layer table does not give app"),
        ("target_link_libraries(zarvo_app PUBLIC zarvo_render)",
         "target_link_libraries(zarvo_app PUBLIC zarvo_ldraw)",
         "the layer table lets app use render, but zarvo_app does not link zarvo_render"),
        ("add_executable(zarvo main/TApp.cpp)",
         "add_executable(zarvo main/TApp.cpp)\nzarvo_library(zarvo_misc misc)",
         "zarvo_misc builds misc, which has no row in the layer table"),
    ]
    for old, new, message in cases:
        reported = [text for _, _, text in check_cmake(SELF_TEST_CMAKE.replace(old, new), SELF_TEST_NEEDS)]
        if message not in reported:
            failed.append(f"cmake: expected '{message}'; reported {reported}")

    if failed:
        print("check_layers self-test FAILED", file=sys.stderr)
        for text in failed:
            print("  " + text, file=sys.stderr)
        return 1
    print("check_layers self-test passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    src = os.path.normpath(argv[1] if len(argv) > 1 else
                           os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src"))
    problems = check_table() + check(src)
    cmake = os.path.join(src, "CMakeLists.txt")
    if os.path.exists(cmake):
        with open(cmake, encoding="utf-8") as f:
            problems += check_cmake(f.read())
    for rel, number, text in problems:
        if rel.startswith(("scripts/", "src/")):
            where = rel
        else:
            where = os.path.join(os.path.basename(src), rel) + (f":{number}" if number else "")
        print(f"layer violation: {where}: {text}", file=sys.stderr)
    if problems:
        print(f"check_layers: {len(problems)} problem(s) with the layer table", file=sys.stderr)
        return 1
    print("check_layers: every include follows the layer table, and every library links what its row gives")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
