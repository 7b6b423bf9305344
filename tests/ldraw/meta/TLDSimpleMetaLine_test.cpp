/*
 * Covers the metas that consist of a keyword alone or a keyword and one piece of text. Lines are
 * made through the factory, parsed, compared with their source, then changed and compared with the
 * regenerated form. Further tests follow the setters and the change and text states they leave
 * behind, the default lines and their dialogs, the log output and the styled runs for the source
 * window. The last test places a name line in a real subfile, because renaming it also affects
 * that subfile.
 */
#include <gtest/gtest.h>

#include <memory>

#include <functional>

#include "support/LogCapture.h"
#include "MetaTestSupport.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDMetaFactory.h"
#include "ldraw/meta/TLDSimpleMetaLine.h"

using namespace metatest;

namespace {

// Reads a line the way the parser does for a first keyword, handing over the rest.
std::unique_ptr<TLDMetaLineBase> readKeywordLine(TLDKeywordId keywordId, const char* line, const char* rest) {
    // The full line is handed to the factory as the source text, while rest is what follows the
    // keyword; both are needed for the unchanged and the rebuilt form.
    std::unique_ptr<TLDMetaLineBase> meta(newMetaLineForKeyword(keywordId, nullptr, TString(line), nullptr));
    // The factory gives null for a keyword that leads no meta, and that null is passed on to the
    // caller.
    if (meta)
        meta->parseLine(TString(rest), nullptr);
    return meta;
}

// Outer blanks of the text are dropped and inner ones kept: " Use  with care " is stored as "Use
// with care". Keyword-only metas drop their trailing words, but not before the line is changed.
TEST(SimpleMetas, ParseRegenerateDescribe) {
    struct Case {
        TLDKeywordId keyword;
        const char* line;
        const char* rest;
        int metaId;
        int lineKind;
        const char* text;     // metaText, or "-" for keyword-only metas
        const char* rebuilt;
        const char* description;
    } cases[] = {
        {kwSave, "0 SAVE", "", 8, 25, "-", "0 SAVE", "Save meta."},
        {kwSave, "0 save now please", "now please", 8, 25, "-", "0 SAVE", "Save meta."},
        {kwClear, "0 CLEAR", "", 6, 26, "-", "0 CLEAR", "Clear meta."},
        {kwPause, "0 Pause", "", 7, 24, "-", "0 PAUSE", "Pause meta."},
        {kwFile, "0 FILE   my model.ldr  ", "  my model.ldr  ", 19, 0, "my model.ldr", "0 FILE my model.ldr",
         "MPD subfile start meta."},
        {kwNoFile, "0 NOFILE", "", 20, 0, "", "0 NOFILE", "MPD subfile end meta."},
        {kwHelp, "0 !HELP", "", 16, 28, "", "0 !HELP", "Help comment meta."},
        {kwHelp, "0 !HELP  Use  with care ", " Use  with care ", 16, 28, "Use  with care", "0 !HELP Use  with care",
         "Help comment meta."},
        {kwName, "0 Name: x.ldr", "x.ldr", 10, 17, "x.ldr", "0 Name: x.ldr", "(sub)file name meta."},
        {kwName, "0 name: x.ldr", "x.ldr", 10, 17, "x.ldr", "0 Name: x.ldr", "(sub)file name meta."},
        {kwNameOld, "0 NAME x", "x", 10, 17, "x", "0 NAME x", "(sub)file name meta."},
        {kwPrint, "0 PRINT hello there", "hello there", 4, 22, "hello there", "0 PRINT hello there", "Print meta."},
        {kwWrite, "0 WRITE hello", "hello", 5, 23, "hello", "0 WRITE hello", "Write meta."},
        {kwLicense, "0 !LICENSE Redistributable", "Redistributable", 13, 20, "Redistributable",
         "0 !LICENSE Redistributable", "License meta."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto meta = readKeywordLine(c.keyword, c.line, c.rest);
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->getMetaID(), c.metaId);
        EXPECT_EQ(meta->getLineKind(), c.lineKind);
        EXPECT_EQ(meta->getTextState(), tsParsed);
        // The "-" keeps keyword-only metas apart from text metas whose text is empty, such as
        // NOFILE, for which the cast must still succeed.
        if (std::string(c.text) != "-") {
            auto* text = dynamic_cast<TLDTextMetaLine*>(meta.get());
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(u8(text->metaText), c.text);
        }
        EXPECT_EQ(description(*meta), c.description);
        EXPECT_EQ(written(*meta), c.line);  // as read until changed
        // From here on the text comes from the parsed values, so the keyword gets its standard
        // spelling: "0 name: x.ldr" becomes "0 Name: x.ldr".
        meta->markChanged();
        EXPECT_EQ(written(*meta), c.rebuilt);
    }
}

// One class serves both spellings, and colonForm remembers which one was read so that saving keeps
// it.
TEST(SimpleMetas, NameFormsAndSourceRuns) {
    auto oldForm = readKeywordLine(kwNameOld, "0 NAME x", "x");
    auto* name = dynamic_cast<TLDNameMetaLine*>(oldForm.get());
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(name->colonForm);
    RunRecorder runs;
    name->writeSourceRuns(runs);
    EXPECT_EQ(runs.text(), "0 Name: x");  // the source window always shows the colon form
    EXPECT_EQ(runs.styleOf("x"), "LDrawHL_metaValue");

    // Returns whether anything was changed: true for the switch from the old form, false for the
    // second call, when the line already has the colon.
    EXPECT_TRUE(name->useColonForm());
    EXPECT_EQ(name->getChangeState(), csTouched);
    EXPECT_EQ(written(*name), "0 Name: x");
    EXPECT_FALSE(name->useColonForm());
    EXPECT_FALSE(name->canDelete());
}

// Walks one line through its text states. The second argument decides what an empty name does:
// with true the line is suppressed, with false it remains an ordinary parsed line.
TEST(SimpleMetas, NameSetNameSuppressesAnEmptyName) {
    auto meta = readKeywordLine(kwName, "0 Name: a.ldr", "a.ldr");
    auto* name = static_cast<TLDNameMetaLine*>(meta.get());
    // The name is equal to the stored one, so the line stays unchanged and would still be saved as
    // read.
    name->setName(TString("a.ldr"), true);
    EXPECT_EQ(name->getChangeState(), csUnchanged);
    name->setName(TString(), true);
    EXPECT_EQ(name->getTextState(), tsSuppressed);
    // A suppressed line is not lost; giving it a name again brings it back to the parsed state.
    name->setName(TString("b.ldr"), true);
    EXPECT_EQ(name->getTextState(), tsParsed);
    EXPECT_EQ(written(*name), "0 Name: b.ldr");
    name->setName(TString(), false);
    EXPECT_EQ(name->getTextState(), tsParsed);
}

// FILE and NOFILE share a class, so the setter has to tell them apart: on NOFILE it stores nothing
// and leaves the change state alone.
TEST(SimpleMetas, MpdFileNameAndCapabilities) {
    auto noFile = readKeywordLine(kwNoFile, "0 NOFILE", "");
    auto* nf = static_cast<TLDMPDMetaLine*>(noFile.get());
    nf->setFileName(TString("x.ldr"), true);
    EXPECT_TRUE(nf->metaText.isEmpty());
    EXPECT_EQ(nf->getChangeState(), csUnchanged);

    auto file = readKeywordLine(kwFile, "0 FILE a.ldr", "a.ldr");
    auto* f = static_cast<TLDMPDMetaLine*>(file.get());
    f->setFileName(TString("a.ldr"), true);
    EXPECT_EQ(f->getChangeState(), csUnchanged);
    f->setFileName(TString("A.ldr"), false);  // case counts; without notify nothing is marked
    EXPECT_EQ(u8(f->metaText), "A.ldr");
    EXPECT_EQ(f->getChangeState(), csUnchanged);
    // With notify the change is marked, so the new name reaches the written text. A name with a
    // blank is written without quotes.
    f->setFileName(TString("b c.ldr"), true);
    EXPECT_EQ(written(*f), "0 FILE b c.ldr");

    EXPECT_FALSE(f->allowedInShadowContent());
    EXPECT_FALSE(f->isSceneItem());
    EXPECT_FALSE(f->canDuplicate());
    EXPECT_FALSE(f->canEmbed());
    // Refused even with neither a subfile nor a place for the error text, so the answer does not
    // depend on the target.
    EXPECT_FALSE(f->isAllowedInSubFile(nullptr, nullptr));
    EXPECT_FALSE(f->canDelete());
    // There is no default line for this class, so code that creates lines through newDefault has
    // to cope with null.
    EXPECT_EQ(f->newDefault(true, nullptr, nullptr), nullptr);
}

// The new text is trimmed before it is compared: "  text\t" equals the stored "text" and must not
// mark the line as changed.
TEST(SimpleMetas, SetTextIgnoresOuterBlanks) {
    auto meta = readKeywordLine(kwHelp, "0 !HELP text", "text");
    auto* help = static_cast<TLDHelpMetaLine*>(meta.get());
    help->setText(TString("  text\t"));
    EXPECT_EQ(help->getChangeState(), csUnchanged);
    help->setText(TString(" other "));
    EXPECT_EQ(written(*help), "0 !HELP other");
}

// A meta that is only partly supported is still parsed and kept; the sole trace is one info
// message that names its keyword.
TEST(SimpleMetas, UnsupportedMetasReportOnceWithInfoLevel) {
    zarvo_test::LogCapture log;
    std::unique_ptr<TLDMetaLineBase> print(newMetaLineForKeyword(kwPrint, nullptr, TString("0 PRINT x"), nullptr));
    print->parseLine(TString("x"), log.sink());
    EXPECT_EQ(log.messages(logLevelInfo), std::vector<std::string>{"Meta \"PRINT\" is not (fully) supported."});
    EXPECT_EQ(print->getTextState(), tsParsed);

    // A capture set to the progress level stays empty for the same kind of line, and parsing
    // without any sink has to work as well.
    zarvo_test::LogCapture quiet(logLevelProgress);
    std::unique_ptr<TLDMetaLineBase> write(newMetaLineForKeyword(kwWrite, nullptr, TString("0 WRITE x"), nullptr));
    write->parseLine(TString("x"), quiet.sink());
    write->parseLine(TString("x"), nullptr);
    EXPECT_EQ(quiet.count(), 0);
}

// Follows the way a new line is made: the factory gives a prototype of the line kind, and the
// prototype's newDefault makes the line whose text and dialog are checked.
TEST(SimpleMetas, DefaultsAndDialogs) {
    struct Case {
        int lineKind;
        const char* text;    // regenerated text of the new default line
        const char* dialog;  // "" when there is no dialog of its own
    } cases[] = {
        {25, "0 SAVE", ""},
        {26, "0 CLEAR", ""},
        {24, "0 PAUSE", ""},
        {28, "0 !HELP New help text.", "runMainLineMetaDlg Help line properties"},
        {17, "0 Name:", ""},
        {22, "0 PRINT", "runMainLineMetaDlg Meta properties"},
        {23, "0 WRITE", "runMainLineMetaDlg Meta properties"},
        {20, "0 !LICENSE Not redistributable", "runLicenseMetaDlg License line properties"},
        {7, "0 //New comment.", "runCommentMetaDlg Comment line properties"},
    };
    // The defaults are shared by the whole test program, so the licence is set for the LICENSE
    // case and emptied again after the loop.
    metaDefaults().defLicense = TString("Not redistributable");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineKind);
        std::unique_ptr<TLDLineBase> proto(newMetaLineOfKind(TLDLineKind(c.lineKind), nullptr, nullptr));
        ASSERT_NE(proto, nullptr);
        EXPECT_EQ(proto->getLineKind(), c.lineKind);
        std::unique_ptr<TLDLineBase> fresh(proto->newDefault(true, nullptr, nullptr));
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(rebuilt(*fresh), c.text);
        // A fresh recorder for each case, so that dialogs and messages of earlier cases do not
        // count.
        FakeUi ui;
        bool shown = fresh->showPropsDialog(nullptr);
        if (*c.dialog) {
            EXPECT_TRUE(shown);
            EXPECT_EQ(ui.dialogs, std::vector<std::string>{c.dialog});
        } else {
            EXPECT_FALSE(shown);
            // A line without a dialog of its own returns false and leaves exactly one message for
            // the user.
            EXPECT_EQ(ui.messages.size(), 1u);
        }
    }
    metaDefaults().defLicense = TString();
    // Kinds that this function does not make give null. Kind 0 is the one FILE and NOFILE lines
    // report, which have no default line either.
    for (int kind : {0, 1, 2, 33, 36, 56})
        EXPECT_EQ(newMetaLineOfKind(TLDLineKind(kind), nullptr, nullptr), nullptr) << kind;
}

// The runs are built from the parsed values and not from the source text, so the word "more" is
// missing although the line has not been changed.
TEST(SimpleMetas, SourceRunsOfKeywordOnlyMetas) {
    auto save = readKeywordLine(kwSave, "0 SAVE more", "more");
    RunRecorder runs;
    save->writeSourceRuns(runs);
    EXPECT_EQ(runs.text(), "0 SAVE");
    EXPECT_EQ(runs.styleOf("SAVE"), "LDrawHL_metaKW");
    auto help = readKeywordLine(kwHelp, "0 !HELP read me", "read me");
    RunRecorder helpRuns;
    help->writeSourceRuns(helpRuns);
    EXPECT_EQ(helpRuns.text(), "0 !HELP read me");
    EXPECT_EQ(helpRuns.styleOf("read me"), "LDrawHL_metaComment");
}

}  // namespace

#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// While autoName is on, the subfile's name and its name line are kept in step. Setting the same
// name "p.ldr" again leaves that alone; a different one, "q.ldr", turns it off.
TEST(SimpleMetas, RenamingTheNameLineEndsTheSubfilesNameSync) {
    TLDFile file(TString("\\tmp\\p.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDSubFile* s = file.mainSubFile();
    TLDInsertPos pos;
    // The line has to belong to the subfile, since a detached one would have no subfile whose
    // autoName it could end.
    auto* name = dynamic_cast<TLDNameMetaLine*>(s->addNewLine(TString("0 Name: p.ldr"), pos, true));
    ASSERT_NE(name, nullptr);
    s->setSubFileName(TString("p.ldr"));
    s->setAutoName(true);
    name->setName(TString("p.ldr"), false);
    EXPECT_TRUE(s->autoName());
    name->setName(TString("q.ldr"), false);
    EXPECT_FALSE(s->autoName());
    EXPECT_EQ(written(*name), "0 Name: q.ldr");
}

}  // namespace
