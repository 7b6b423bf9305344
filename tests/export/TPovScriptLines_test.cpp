// Script lines, primitives, include blocks, configuration files and output files.
#include <gtest/gtest.h>

#include <filesystem>

#include "PovFixture.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

using povtest::Exporter;
using povtest::repeat;
using Lines = std::vector<std::string>;

TEST(PovScriptLines, IndentChangesAndArrayItems) {
    Exporter e;
    // A positive change takes effect after its line and a negative one before it. "c {" is
    // therefore still written one blank in and raises the indent to 2, and the first brace lowers
    // it to 1 before it is written.
    e->writeLine(TString("a {"), 1);
    e->writeLine(TString("b"), 0);
    e->writeLine(TString("c {"), 1);
    e->writeCharLine(u'}', -1);
    e->writeCharLine(u'}', -1);
    // An empty comment text leaves out the trailing " //" part altogether, as the expected line
    // for sfMin shows.
    e->writeLocal(TString("sfMin"), TString("<0,0,0>"), TString());
    e->writeLocal(TString("x"), TString("1"), TString("why"));
    EXPECT_EQ(e.lines(), (Lines{"a {", " b", " c {", " }", "}", "#local sfMin=<0,0,0>;", "#local x=1; //why"}));
    EXPECT_EQ(e->indent(), 0);

    // count, per line -> the written lines
    struct Case {
        int count, perLine;
        Lines lines;
    } cases[] = {
        {1, 10, {"0"}},
        {25, 10, {"0,1,2,3,4,5,6,7,8,9,", "10,11,12,13,14,15,16,17,18,19,", "20,21,22,23,24"}},
        {30, 30, {"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29"}},
        {31, 30, {"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,", "30"}},
    };
    // The loop never clears the line text, so appendArrayItem has to start afresh after each full
    // line. With 25 items, 10 per line, it returns true at i = 9, 19 and 24. The item that ends
    // the array gets no comma, also when it fills its line exactly, as item 29 does with 30 per
    // line.
    for (const Case& c : cases) {
        Lines written;
        TString line;
        for (int i = 0; i < c.count; ++i)
            if (appendArrayItem(line, TString(long(i)), i, c.count, c.perLine))
                written.push_back(line.toUtf8());
        EXPECT_EQ(written, c.lines) << c.count << " items, " << c.perLine << " per line";
    }
}

TEST(PovScriptLines, HeadersCommentsDeclarationsAndArrays) {
    Exporter e;
    const std::string title115 = repeat('t', 115);
    // A header is "//" and 120 characters: five fill characters, the title, then fill up to the
    // width. The 15 letters of "LDraw materials" leave 100 to fill, 114 letters leave one and 115
    // leave none.
    e->writeSectionHeader(TString(), u'=');
    e->writeSectionHeader(TString("LDraw materials"), u'=');
    e->writeSectionHeader(TString(title115.c_str()), u'-');
    e->writeSectionHeader(TString(repeat('t', 114).c_str()), u'-');
    // With true the text is centred in the same 120 columns: 14 letters give (120 - 14) / 2 = 53
    // blanks in front. A text of 121 letters is wider than that and is written whole, without
    // padding.
    e->writeComment(TString("POV-Ray script"), true);
    e->writeComment(TString(repeat('c', 121).c_str()), true);
    // CR, LF and tab each become one blank, so the comment can't run on into a line that the
    // script would read as code.
    e->writeComment(TString("a\r\nb\tc"), false);
    e->writeDeclare(TString("frameNr"), TString("frame_number-initial_frame"), TString());
    e->writeDeclare(TString("dstAspectRatio"), TString("image_width/image_height"),
                    TString("Aspect ratio of the destination image."));
    e->writeVersion(3.7f);
    e->writeArrayHead(TString("stateMap"), 58, TString());
    e->writeArrayEnd();
    // The fourth argument adds a second dimension, giving [3][12]. The array end writes an empty
    // line after its brace.
    e->writeArrayHead(TString("matrixState"), 3, TString(), 12);
    e->writeArrayEnd();
    const Lines expected = {
        "//" + repeat('=', 120),
        "//=====LDraw materials" + repeat('=', 100),
        "//-----" + title115,
        "//-----" + repeat('t', 114) + "-",
        "//" + repeat(' ', 53) + "POV-Ray script",
        "//" + repeat('c', 121),
        "//a  b c",
        "#declare frameNr=frame_number-initial_frame;",
        "#declare dstAspectRatio=image_width/image_height; //Aspect ratio of the destination image.",
        "#version 3.7;",
        "#declare stateMap=array[58] {",
        "};",
        "",
        "#declare matrixState=array[3][12] {",
        "};",
        "",
    };
    EXPECT_EQ(e.lines(), expected);
    EXPECT_EQ(e->lines()[2].length(), 122);
}

TEST(PovScriptLines, IncludeBlocks) {
    struct Case {
        const char* name;
        bool withInclude;
        // A negative count gives that many empty lines after the includes, and nothing when there
        // are none. A positive count gives its empty lines even without an include, and one more
        // line in front of the block when there is one.
        int blank;
        const char* heading;
        // Picks the form of the heading: 1 is a header filled with "=", -1 one filled with "-",
        // and 0 a plain comment. An empty heading, or a block without includes, writes no heading.
        int kind;
        Lines lines;
    } cases[] = {
        {"none, -2", false, -2, "Top includes", 1, {}},
        {"none, 2, heading", false, 2, "x", 0, {"", ""}},
        {"one, -2, header", true, -2, "Top includes", 1,
         {"//=====Top includes" + repeat('=', 103), "#include \"/home/u/my.inc\"", "", ""}},
        {"one, -1", true, -1, "", 0, {"#include \"/home/u/my.inc\"", ""}},
        {"one, 2", true, 2, "", 0, {"", "#include \"/home/u/my.inc\"", "", ""}},
        {"one, comment heading", true, 0, "Mine", 0, {"//Mine", "#include \"/home/u/my.inc\""}},
        {"one, dashed heading", true, 0, "Mine", -1, {"//-----Mine" + repeat('-', 111), "#include \"/home/u/my.inc\""}},
    };
    for (const Case& c : cases) {
        Exporter e;
        if (c.withInclude) {
            // The backslashes must come out as forward slashes. The second include belongs to the
            // bottom of the script, so it must not show up when the top block is written.
            e.options.addInclude(TString("\\home\\u\\my.inc"), top);
            e.options.addInclude(TString("other.inc"), bottom);
        }
        e->writeIncludes(top, c.blank, TString(c.heading), c.kind);
        EXPECT_EQ(e.lines(), c.lines) << c.name;
    }
}

// A name that would end the string (or the line) is left out with a warning.
TEST(PovScriptLines, UnsafeIncludeNamesAreSkipped) {
    zarvo_test::LogCapture log;
    Exporter e;
    e->writeInclude(TString("a\".inc"));
    e->writeInclude(TString("b\n#declare x=1;"));
    e->writeInclude(TString());
    e->writeInclude(TString("fine.inc"));
    EXPECT_EQ(e.lines(), (Lines{"#include \"fine.inc\""}));
    // The quote and the line break each give a warning. The empty name is skipped silently, which
    // is why the count is 2 and not 3.
    EXPECT_EQ(log.count(logLevelWarning), 2) << log.dump();
}

TEST(PovScriptLines, ConfigurationFilesAreCopiedAtTheIndent) {
    zarvo_test::TempDir dir;
    std::filesystem::create_directories(dir.file("default"));
    // Covers a byte order mark, which must be dropped, both kinds of line end and a last line
    // without one. The file's own leading blanks are kept behind the script's indent, so "  two"
    // ends up three blanks in.
    zarvo_test::writeBytes(dir.file("default/a.pov"), "\xEF\xBB\xBFone\r\n  two\nthree");
    zarvo_test::writeBytes(dir.file("default/empty.pov"), "");
    zarvo_test::LogCapture log;
    // The exporter gets the parent folder; the names passed below are looked up in its "default"
    // subfolder.
    Exporter e(povtest::internal(dir.path()));
    e->writeLine(TString("#if (doFloor)"), 1);
    EXPECT_TRUE(e->copyIncludeFile(TString("a.pov")));
    // An empty file counts as copied although it adds no line; only a file that can't be read
    // gives false.
    EXPECT_TRUE(e->copyIncludeFile(TString("empty.pov")));
    EXPECT_FALSE(e->copyIncludeFile(TString("missing.pov")));
    EXPECT_EQ(e.lines(), (Lines{"#if (doFloor)", " one", "   two", " three"}));
    const std::string missing = dir.path() + "/default/missing.pov";
    EXPECT_TRUE(log.hasError("Could not open or read from file \"" + missing + "\".")) << log.dump();
}

TEST(PovScriptLines, TextFilesAreCrLfWithoutBomAndAskBeforeReplacing) {
    zarvo_test::TempDir dir;
    Exporter e;
    TStringList lines;
    lines.add(TString("#version 3.7;"));
    lines.add(TString("//T\xC3\xAAte", true));
    const TString path = povtest::internal(dir.file("scene.pov"));
    TString error;
    EXPECT_TRUE(e->writeTextFile(lines, path, true, error));
    EXPECT_TRUE(e.questions.empty());
    EXPECT_EQ(zarvo_test::readBytes(dir.file("scene.pov")), "#version 3.7;\r\n//T\xC3\xAAte\r\n");

    // The file exists by now, so this write asks and is told no. It returns false but leaves the
    // error empty, which lets a caller tell a refusal from a failure.
    e.answer = false;
    lines.add(TString("more"));
    EXPECT_FALSE(e->writeTextFile(lines, path, true, error));
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(e.questions.size(), 1u);
    EXPECT_EQ(e.questions[0], "Confirm: File \"" + dir.file("scene.pov") + "\" exists, overwrite?");
    // The declined write must not have touched the file: the line added in between is missing.
    EXPECT_EQ(zarvo_test::readBytes(dir.file("scene.pov")), "#version 3.7;\r\n//T\xC3\xAAte\r\n");

    // below a regular file nothing can be created (also as root)
    zarvo_test::LogCapture log;
    const std::string blocked = dir.file("scene.pov") + "/x.pov";
    EXPECT_FALSE(e->writeTextFile(lines, povtest::internal(blocked), true, error));
    // The caller's error and the log entry have different wording, so both are checked.
    EXPECT_EQ(error.toUtf8(), "Could not create or write \"" + blocked + "\"");
    EXPECT_TRUE(log.hasError("Could not open or write to file \"" + blocked + "\".")) << log.dump();
}

TEST(PovScriptLines, CopiesRefuseTheSourceItselfAndAsk) {
    zarvo_test::TempDir dir;
    zarvo_test::writeBytes(dir.file("a.png"), "PNGDATA");
    zarvo_test::LogCapture log;
    Exporter e;
    TString error;
    const TString a = povtest::internal(dir.file("a.png")), b = povtest::internal(dir.file("b.png"));
    EXPECT_TRUE(e->copyOutputFile(a, b, true, error));
    EXPECT_EQ(zarvo_test::readBytes(dir.file("b.png")), "PNGDATA");
    // The question is switched off here, so the refusal has to come from the copy itself and not
    // from an answer.
    EXPECT_FALSE(e->copyOutputFile(a, a, false, error));  // would truncate the source
    EXPECT_EQ(zarvo_test::readBytes(dir.file("a.png")), "PNGDATA");
    EXPECT_EQ(error.toUtf8(), "Could not copy file \"" + dir.file("a.png") + "\" to \"" + dir.file("a.png") + "\"");
    e.answer = false;
    // Removes the text left by the failed copy above. Otherwise the check for an empty error would
    // not show what the declined copy does.
    error.clear();
    EXPECT_FALSE(e->copyOutputFile(a, b, true, error));
    EXPECT_TRUE(error.isEmpty());
}

TEST(PovScriptLines, ResetEmptiesWhatWasGathered) {
    Exporter e;
    e->writeLine(TString("x {"), 1);
    // This and the lines around it move the state away from its start values, so the checks after
    // the reset can't pass by chance.
    e->cameraIndexObject = 3;
    TLDrawColor red = povtest::colourFromDef("0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333");
    e->addColor(&red, nullptr, false);
    e->reset();
    EXPECT_EQ(e->lines().count(), 0);
    EXPECT_EQ(e->indent(), 0);
    EXPECT_EQ(e->cameraIndexObject, -1);
    EXPECT_EQ(e->usedColors().count, 0);
    // The reset drops what was gathered but keeps the link to the caller's options, so the same
    // exporter can be used again.
    EXPECT_EQ(e->options(), &e.options);
}
