/*
 * Checks three metas by parsing or building a line, reading its fields and comparing the text it
 * writes. A script line turns a relative source into an absolute path using the folder of its
 * model file, and makes it relative again when its text is rebuilt. A line is written as it was
 * read until it is changed, so rebuilt text can be seen only after markChanged or a successful
 * setSource. setSource also checks the path and reports changes to one notifier shared by the
 * script lines. The remaining tests cover a marker that is displayed but not saved and a command
 * line kept as raw text.
 */
#include <gtest/gtest.h>

#include "MetaTestSupport.h"
#include "ldraw/meta/TCmdLineMetaLine.h"
#include "ldraw/meta/TLDMetaFactory.h"
#include "ldraw/meta/TScriptMetaLine.h"
#include "ldraw/meta/TShadowOffsetMetaLine.h"
#include "ldraw/model/FileTestSupport.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"

using namespace metatest;

namespace {

// Reading takes two steps in this order: parseLDLine picks the class from the start of the text
// and leaves the remainder in rest, then parseLine reads the fields from that remainder. A null
// file is allowed and stands for a line without a model, so no folder is known for its paths.
std::unique_ptr<TLDLineBase> scriptMetaLineParse(TLDFile* file, const char* line) {
    TString rest;
    std::unique_ptr<TLDLineBase> made(parseLDLine(file, file ? file->mainSubFile() : nullptr, TString(line, true), rest));
    made->parseLine(rest, nullptr);
    return made;
}

TScriptMetaLine* asScript(const std::unique_ptr<TLDLineBase>& line) {
    return dynamic_cast<TScriptMetaLine*>(line.get());
}

// Records the notifications in the order they arrive. The notifier is a static setting of
// TScriptMetaLine, so the destructor has to clear it, or later tests would call into a destroyed
// object. It is reset to null and not to an earlier notifier, so two of these must not overlap.
class Notifications : public TScriptSourceNotifier {
public:
    Notifications() { TScriptMetaLine::setNotifier(this); }
    ~Notifications() override { TScriptMetaLine::setNotifier(nullptr); }
    void scriptSourceChanged(TScriptMetaLine* line, bool wasEmpty) override {
        posted.push_back({line, wasEmpty});
    }
    std::vector<std::pair<TScriptMetaLine*, bool>> posted;
};

TEST(TScriptMetaLine, SourceIsRelativeInTheFileAndAbsoluteInMemory) {
    TLDFile model(TString("\\models\\car.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDFile deep(TString("\\home\\u\\models\\car.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDFile unnamed(TString(), TString(), lkPlain, dkModel, true, false);
    struct Case {
        TLDFile* file;
        const char* line;
        const char* source;   // as read
        const char* rebuilt;  // once edited
    } cases[] = {
        {&model, "0 !ZARVO SCRIPT [source=scripts\\drive.lua]", "\\models\\scripts\\drive.lua",
         "0 !ZARVO SCRIPT [source=scripts\\drive.lua]"},
        {&deep, "0 !zarvo script [ source = ..\\shared\\a.lua ] [later=1]", "\\home\\u\\shared\\a.lua",
         "0 !ZARVO SCRIPT [source=..\\shared\\a.lua] [later=1]"},
        // Another top folder: kept absolute.
        {&model, "0 !ZARVO SCRIPT [source=\\elsewhere\\b.lua]", "\\elsewhere\\b.lua",
         "0 !ZARVO SCRIPT [source=\\elsewhere\\b.lua]"},
        {&model, "0 !ZARVO SCRIPT", "", "0 !ZARVO SCRIPT "},
        // Blanks at the ends of folder and file names are part of the names.
        {&model, "0 !ZARVO SCRIPT [source=x \\y.lua]", "\\models\\x \\y.lua", "0 !ZARVO SCRIPT [source=x \\y.lua]"},
        {&deep, "0 !ZARVO SCRIPT [source=..\\a \\ b.lua]", "\\home\\u\\a \\ b.lua",
         "0 !ZARVO SCRIPT [source=..\\a \\ b.lua]"},
        // A leading blank would be trimmed away when read: it goes behind ".\".
        {&model, "0 !ZARVO SCRIPT [source=.\\ x\\y.lua]", "\\models\\ x\\y.lua",
         "0 !ZARVO SCRIPT [source=.\\ x\\y.lua]"},
        {&model, "0 !ZARVO SCRIPT [source= x\\y.lua]", "\\models\\x\\y.lua", "0 !ZARVO SCRIPT [source=x\\y.lua]"},
        {&model, "0 !ZARVO SCRIPT [source=]", "", "0 !ZARVO SCRIPT "},
        // A repeated key: the first one is read, and the later one must not be read in its place.
        {&model, "0 !ZARVO SCRIPT [source=] [x=1] [source=a.lua]", "", "0 !ZARVO SCRIPT [x=1]"},
        {&unnamed, "0 !ZARVO SCRIPT [source=s\\c.lua]", "s\\c.lua", "0 !ZARVO SCRIPT [source=s\\c.lua]"},
        {nullptr, "0 !ZARVO SCRIPT [source=s\\c.lua]", "s\\c.lua", "0 !ZARVO SCRIPT [source=s\\c.lua]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::unique_ptr<TLDLineBase> line = scriptMetaLineParse(c.file, c.line);
        TScriptMetaLine* script = asScript(line);
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(script->getMetaID(), 49);
        EXPECT_EQ(script->getTextState(), tsParsed);
        EXPECT_EQ(script->getLineKind(), 37);
        EXPECT_EQ(description(*script), "Zarvo script meta.");
        EXPECT_EQ(u8(script->getSource()), c.source);
        // Before any change the line gives back its text to the letter, including a lower-case
        // keyword and blanks inside the brackets; markChanged is what makes it build the text from
        // the fields.
        EXPECT_EQ(written(*script), c.line);
        script->markChanged();
        EXPECT_EQ(written(*script), c.rebuilt);
        // What was written reads back to the same source.
        std::unique_ptr<TLDLineBase> again = scriptMetaLineParse(c.file, c.rebuilt);
        EXPECT_EQ(u8(asScript(again)->getSource()), c.source);
    }
}

TEST(TScriptMetaLine, SourceTextFollowsTheModelFolder) {
    TLDFile model(TString("\\home\\u\\models\\car.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDFile unnamed(TString(), TString(), lkPlain, dkModel, true, false);
    const struct {
        TLDFile* file;
        const char* stored;
        const char* text;
    } cases[] = {
        {&model, "\\home\\u\\models\\drive.lua", "drive.lua"},
        {&model, "\\home\\u\\models\\lua\\drive.lua", "lua\\drive.lua"},
        {&model, "\\home\\u\\shared\\drive.lua", "..\\shared\\drive.lua"},
        {&model, "\\srv\\drive.lua", "\\srv\\drive.lua"},  // another top folder: the drive of this system
        {&model, "\\home\\u\\models\\ x\\drive.lua", ".\\ x\\drive.lua"},
        {&model, "", ""},
        {&unnamed, "\\home\\u\\models\\lua\\drive.lua", "\\home\\u\\models\\lua\\drive.lua"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        std::unique_ptr<TLDLineBase> line = scriptMetaLineParse(c.file, "0 !ZARVO SCRIPT");
        TScriptMetaLine* script = asScript(line);
        // Assigning the field bypasses setSource, with its check and its notification, so the line
        // has to be marked changed by hand before written() shows the new value.
        script->source = TString(c.stored);
        EXPECT_EQ(u8(script->getSourceText()), c.text);
        script->markChanged();
        // The property holds the same text that getSourceText returns; an empty one drops the
        // property altogether.
        const std::string expected = *c.text ? std::string("0 !ZARVO SCRIPT [source=") + c.text + "]" : "0 !ZARVO SCRIPT ";
        EXPECT_EQ(written(*script), expected);
    }
}

TEST(TScriptMetaLine, SetSourceMarksChangedAndNotifies) {
    Notifications notes;
    TLDFile model(TString("\\models\\car.ldr"), TString(), lkPlain, dkModel, true, false);
    std::unique_ptr<TLDLineBase> line = scriptMetaLineParse(&model, "0 !ZARVO SCRIPT");
    TScriptMetaLine* script = asScript(line);

    EXPECT_TRUE(script->setSource(TString("\\models\\s\\Drive.lua"), false));
    EXPECT_EQ(script->getChangeState(), csChanged);
    EXPECT_EQ(written(*script), "0 !ZARVO SCRIPT [source=s\\Drive.lua]");
    ASSERT_EQ(notes.posted.size(), 1u);
    EXPECT_EQ(notes.posted[0].first, script);
    EXPECT_TRUE(notes.posted[0].second);  // was empty before

    // The same path changes nothing unless forced; in other letter case it names another file.
    EXPECT_TRUE(script->setSource(TString("\\models\\s\\Drive.lua"), false));
    // True means that the path was accepted, not that it differed: the count stays at 1 because
    // the same path was already set and force was false.
    EXPECT_EQ(notes.posted.size(), 1u);
    EXPECT_TRUE(script->setSource(TString("\\models\\s\\Drive.lua"), true));
    ASSERT_EQ(notes.posted.size(), 2u);
    EXPECT_TRUE(script->setSource(TString("\\MODELS\\S\\drive.lua"), false));
    EXPECT_EQ(u8(script->getSource()), "\\MODELS\\S\\drive.lua");
    ASSERT_EQ(notes.posted.size(), 3u);
    EXPECT_FALSE(notes.posted[2].second);
}

// None of these paths would survive being written and read: a "]" ends the property early, a line
// break ends the line, and a blank or tab at the end is trimmed on reading. A refusal leaves
// source and change state as they were, logs one warning and notifies nobody.
TEST(TScriptMetaLine, PathsThatWouldBreakThePropertyAreRefused) {
    Notifications notes;
    TLDFile model(TString("\\models\\car.ldr"), TString(), lkPlain, dkModel, true, false);
    std::unique_ptr<TLDLineBase> line = scriptMetaLineParse(&model, "0 !ZARVO SCRIPT [source=a.lua]");
    TScriptMetaLine* script = asScript(line);
    for (const char* path : {"\\models\\x] [source=\\evil.lua", "\\models\\a\nb.lua", "\\models\\a\rb.lua",
                             "\\models\\a.lua ", "\\models\\a.lua\t"}) {
        SCOPED_TRACE(path);
        zarvo_test::LogCapture log;
        EXPECT_FALSE(script->setSource(TString(path, true), false));
        EXPECT_EQ(u8(script->getSource()), "\\models\\a.lua");
        EXPECT_EQ(script->getChangeState(), csUnchanged);
        EXPECT_EQ(log.count(logLevelWarning), 1) << log.dump();
        EXPECT_TRUE(log.contains("can not be stored in the model file")) << log.dump();
    }
    EXPECT_TRUE(notes.posted.empty());

    // Set directly, such a value still cannot reach the file as further properties.
    zarvo_test::LogCapture log;
    // Writing has its own guard for values that did not pass setSource. The "]" becomes ")", while
    // CR and LF each become a blank, which is why two blanks stand before "1 16". The "[" is kept.
    script->source = TString("\\models\\x] [source=\\evil.lua\r\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 y.dat", true);
    script->markChanged();
    const std::string text = written(*script);
    EXPECT_EQ(text, "0 !ZARVO SCRIPT [source=x) [source=\\evil.lua  1 16 0 0 0 1 0 0 0 1 0 0 0 1 y.dat]");
    EXPECT_TRUE(log.hasWarning("The value of \"source\" in the Zarvo meta \"SCRIPT\" holds \"]\" or a line break, "
                               "which can not be stored; written with \")\" and blanks in their place."))
        << log.dump();
    std::unique_ptr<TLDLineBase> again = scriptMetaLineParse(&model, text.c_str());
    TScriptMetaLine* reread = asScript(again);
    // The inner "[source=" starts no second property, because the value runs on to the one "]"
    // left at the end of the text.
    EXPECT_EQ(reread->props.count(), 1);
    EXPECT_EQ(u8(reread->getSource()), "\\models\\x) [source=\\evil.lua  1 16 0 0 0 1 0 0 0 1 0 0 0 1 y.dat");

    // A blank at the end is read away: written without it, with a warning, so the text reads back as written.
    log.clear();
    script->source = TString("\\models\\a.lua ");
    script->markChanged();
    EXPECT_EQ(written(*script), "0 !ZARVO SCRIPT [source=a.lua]");
    EXPECT_TRUE(log.hasWarning("The value of \"source\" in the Zarvo meta \"SCRIPT\" begins or ends with blanks, which "
                               "can not be stored; written without them."))
        << log.dump();
}

TEST(TScriptMetaLine, NewLineSourceRunsAndNoDialog) {
    std::unique_ptr<TLDLineBase> made(newMetaLineOfKind(lkScript, nullptr, nullptr));
    ASSERT_NE(asScript(made), nullptr);
    // A line made by kind has no text to give back, so this is the form built from empty fields.
    EXPECT_EQ(rebuilt(*made), "0 !ZARVO SCRIPT ");
    std::unique_ptr<TLDLineBase> again(made->newDefault(true, nullptr, nullptr));
    ASSERT_NE(asScript(again), nullptr);
    EXPECT_TRUE(asScript(again)->getSource().isEmpty());

    std::unique_ptr<TLDLineBase> line = scriptMetaLineParse(nullptr, "0 !ZARVO SCRIPT [source=a.lua]");
    RunRecorder runs;
    line->writeSourceRuns(runs);
    EXPECT_EQ(runs.text(), "0 !ZARVO SCRIPT [source=a.lua]");
    EXPECT_EQ(runs.styleOf("SCRIPT"), "LDrawHL_Zarvo2ndKW");
    // Has to exist before the dialog is asked for, since it collects the message that is shown in
    // place of a dialog.
    FakeUi ui;
    EXPECT_FALSE(line->showPropsDialog(nullptr));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"There is no property dialog available for the selected line type."});
}

TEST(TShadowOffsetMetaLine, MarksTheSplitAndIsNeverWritten) {
    filetest::OneLocationLibrary lib;
    lib.folder = "/lib/parts/";
    lib.shadowFolder = "/shadow/parts/";
    TLDFile file(TString("\\lib\\parts\\3001.dat"), TString("3001.dat"), lkUserSource, dkPart, true, false, nullptr, lib.location());
    // The shadow path is the file's path with the library folder swapped for the shadow folder.
    // The display text below is built on it, so the test stops here if it is wrong.
    ASSERT_EQ(file.shadowPath().toUtf8(), "\\shadow\\parts\\3001.dat");
    TShadowOffsetMetaLine marker(&file);
    EXPECT_EQ(marker.getMetaID(), 27);
    EXPECT_EQ(marker.getTextState(), tsParsed);
    EXPECT_EQ(marker.getSubFile(), nullptr);
    EXPECT_FALSE(marker.isSavable());
    EXPECT_FALSE(marker.isSceneItem());
    EXPECT_FALSE(marker.canDuplicate());
    EXPECT_FALSE(marker.canEmbed());
    EXPECT_EQ(marker.getLineKind(), 0);
    EXPECT_EQ(marker.newDefault(false, &file, nullptr), nullptr);
    EXPECT_EQ(description(marker), "Internal shadow content offset tracking meta.");
    marker.markChanged();
    // Even a changed marker writes nothing, although a change makes other metas rebuild their
    // text.
    EXPECT_EQ(written(marker), "");

    RunRecorder runs;
    marker.writeSourceRuns(runs);
    // The path is displayed with forward slashes, while shadowPath() returns it with backslashes.
    EXPECT_EQ(runs.text(), "---===Start of shadowfile: /shadow/parts/3001.dat===---");
    EXPECT_EQ(runs.styleOf("---===Start of shadowfile:"), "LDrawHL_ZarvoShadow");
    EXPECT_EQ(runs.styleOf("/shadow/parts/3001.dat"), "LDrawHL_ZarvoParams");
    EXPECT_EQ(runs.styleOf("===---"), "LDrawHL_ZarvoShadow");
    RunRecorder narrow(1);
    marker.writeSourceRuns(narrow);
    // A recorder made with 1 ends up with just the first run, so the path and the closing mark do
    // not appear.
    EXPECT_EQ(narrow.text(), "---===Start of shadowfile:");
}

// One blank after the keyword separates it from the text and any further blank belongs to the
// text: two blanks before -p leave " -p".
TEST(TCmdLineMetaLine, KeepsItsText) {
    struct Case {
        const char* line;
        const char* text;
    } cases[] = {
        {"0 !CMDLINE -c1 -s", "-c1 -s"},
        {"0 !cmdline  -p", " -p"},
        {"0 !CMDLINE", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::unique_ptr<TLDLineBase> line = scriptMetaLineParse(nullptr, c.line);
        auto* cmd = dynamic_cast<TCmdLineMetaLine*>(line.get());
        ASSERT_NE(cmd, nullptr);
        EXPECT_EQ(cmd->getMetaID(), 12);
        EXPECT_EQ(cmd->getLineKind(), 27);
        EXPECT_EQ(description(*cmd), "Command meta.");
        EXPECT_EQ(u8(cmd->getMetaText()), c.text);
        EXPECT_EQ(written(*cmd), c.line);
    }
    std::unique_ptr<TLDLineBase> line = scriptMetaLineParse(nullptr, "0 !cmdline -c1 -s");
    line->markChanged();
    // Rebuilding normalises the keyword to upper case and leaves the command text alone.
    EXPECT_EQ(written(*line), "0 !CMDLINE -c1 -s");
    std::unique_ptr<TLDLineBase> made(newMetaLineOfKind(lkCommand, nullptr, nullptr));
    ASSERT_NE(dynamic_cast<TCmdLineMetaLine*>(made.get()), nullptr);
    // Without text no blank follows the keyword, unlike the empty script meta.
    EXPECT_EQ(rebuilt(*made), "0 !CMDLINE");
}

}  // namespace
