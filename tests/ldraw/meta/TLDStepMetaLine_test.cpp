/*
 * Covers the building step lines, where one class stands for both STEP and ROTSTEP. Most tests
 * parse a line through the line parser and look at its stored kind and angles, its saved text or
 * its styled runs. Others build lines directly to check new defaults, the step number in the
 * description, the ban in generated subfiles and the step entries of the line filter. Step numbers
 * need lines placed in a real subfile, so that test fills one first.
 */
#include <gtest/gtest.h>

#include <memory>

#include "MetaTestSupport.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/meta/TLDStepMetaLine.h"
#include "ldraw/meta/TLDMetaFactory.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

using namespace metatest;

namespace {

std::unique_ptr<TLDStepMetaLine> stepMetaLineParse(const char* line) {
    TString rest;
    std::unique_ptr<TLDLineBase> made(parseLDLine(nullptr, nullptr, TString(line, true), rest));
    made->parseLine(rest, nullptr);
    // Until the cast has succeeded, made stays the owner. A line of another class is destroyed on
    // return and the caller gets an empty pointer.
    auto* step = dynamic_cast<TLDStepMetaLine*>(made.get());
    if (step)
        made.release();
    return std::unique_ptr<TLDStepMetaLine>(step);
}

// Reading is lenient. Angles are limited to 360 either way (400 gives 360, -720 gives -360), a
// missing or unknown mode means REL, a missing or unreadable number counts as 0, and a decimal
// comma is accepted.
TEST(TLDStepMetaLine, ReadsAndRegeneratesStepLines) {
    struct Case {
        const char* line;
        int kind;
        double x, y, z;
        int lineKind;
        const char* rebuilt;
    } cases[] = {
        {"0 STEP", rotStepNone, 0, 0, 0, 13, "0 STEP"},
        {"0 STEP 10 20 30 ABS", rotStepNone, 0, 0, 0, 13, "0 STEP"},
        {"0 step", rotStepNone, 0, 0, 0, 13, "0 STEP"},
        {"0 ROTSTEP 90 0 0 ABS", rotStepAbs, 90, 0, 0, 14, "0 ROTSTEP 90 0 0 ABS"},
        {"0 ROTSTEP 90.5000 0 0 abs", rotStepAbs, 90.5, 0, 0, 14, "0 ROTSTEP 90.5 0 0 ABS"},
        {"0 ROTSTEP 22.5 -45 0.0000001 ADD", rotStepAdd, 22.5, -45, 0.0000001, 14, "0 ROTSTEP 22.5 -45 0 ADD"},
        {"0 ROTSTEP -0.0000001 0 0 REL", rotStepRel, -0.0000001, 0, 0, 14, "0 ROTSTEP 0 0 0 REL"},
        {"0 ROTSTEP 400 -720 0 ADD", rotStepAdd, 360, -360, 0, 14, "0 ROTSTEP 360 -360 0 ADD"},
        {"0 ROTSTEP 10 20 30", rotStepRel, 10, 20, 30, 14, "0 ROTSTEP 10 20 30 REL"},
        {"0 ROTSTEP 10 20 30 XYZ", rotStepRel, 10, 20, 30, 14, "0 ROTSTEP 10 20 30 REL"},
        {"0 ROTSTEP", rotStepRel, 0, 0, 0, 14, "0 ROTSTEP 0 0 0 REL"},
        {"0 ROTSTEP x 5 y ABS", rotStepAbs, 0, 5, 0, 14, "0 ROTSTEP 0 5 0 ABS"},
        {"0 ROTSTEP 1,5 0 0 ABS", rotStepAbs, 1.5, 0, 0, 14, "0 ROTSTEP 1.5 0 0 ABS"},
        {"0 ROTSTEP END", rotStepEnd, 0, 0, 0, 14, "0 ROTSTEP END"},
        {"0 ROTSTEP end", rotStepEnd, 0, 0, 0, 14, "0 ROTSTEP END"},
        {"0 ROTSTEP 10 20 30 end", rotStepEnd, 10, 20, 30, 14, "0 ROTSTEP END"},
    };
    // The stored value and the written one may differ: 0.0000001 is kept exactly in info but is
    // written as 0, and the tiny negative value also comes out as "0", without a minus sign.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::unique_ptr<TLDStepMetaLine> line = stepMetaLineParse(c.line);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getMetaID(), 2);
        EXPECT_EQ(line->getTextState(), tsParsed);
        EXPECT_EQ(line->info.kind, c.kind);
        EXPECT_DOUBLE_EQ(line->info.x, c.x);
        EXPECT_DOUBLE_EQ(line->info.y, c.y);
        EXPECT_DOUBLE_EQ(line->info.z, c.z);
        EXPECT_EQ(line->getLineKind(), c.lineKind);
        EXPECT_TRUE(line->endsStep());
        EXPECT_EQ(written(*line), c.line);  // unchanged lines are saved as read
        line->markChanged();
        EXPECT_EQ(written(*line), c.rebuilt);
        // The regenerated text reads back to itself.
        std::unique_ptr<TLDStepMetaLine> again = stepMetaLineParse(c.rebuilt);
        // Without this the check would only compare the source text with itself, as an unchanged
        // line is saved as read.
        again->markChanged();
        EXPECT_EQ(written(*again), c.rebuilt);
    }
}

// The raw text of new lines is empty, so what they write comes from their fields alone. A new
// ROTSTEP starts as ABS, unlike a parsed one without a mode, which is REL.
TEST(TLDStepMetaLine, NewLines) {
    struct Case {
        std::unique_ptr<TLDLineBase> line;
        const char* text;
    };
    // Made as a plain STEP, yet newDefault goes by its own argument: false gives a ROTSTEP line
    // and true a STEP line.
    TLDStepMetaLine plain(nullptr, TString(), nullptr, false);
    Case cases[] = {
        {std::unique_ptr<TLDLineBase>(newMetaLineOfKind(lkStep, nullptr, nullptr)), "0 STEP"},
        {std::unique_ptr<TLDLineBase>(newMetaLineOfKind(lkRotStep, nullptr, nullptr)), "0 ROTSTEP 0 0 0 ABS"},
        {std::unique_ptr<TLDLineBase>(plain.newDefault(false, nullptr, nullptr)), "0 ROTSTEP 0 0 0 ABS"},  // kind 0
        {std::unique_ptr<TLDLineBase>(plain.newDefault(true, nullptr, nullptr)), "0 STEP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_NE(c.line, nullptr);
        EXPECT_EQ(c.line->getMetaID(), 2);
        EXPECT_TRUE(c.line->getRawText().isEmpty());
        EXPECT_EQ(rebuilt(*c.line), c.text);
    }
    // Only the two step kinds are accepted; asking for a colour definition gives null.
    EXPECT_EQ(TLDStepMetaLine::newOfKind(lkColorDef, nullptr, nullptr), nullptr);
}

// STEP and ROTSTEP both count as step ends, the part line and the comment do not. The five lines
// thus hold three steps, described as 1, 2 and 3.
TEST(TLDStepMetaLine, DescriptionNamesTheStepItEnds) {
    TLDFile file(TString("\\tmp\\m.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDSubFile* s = file.mainSubFile();
    std::vector<TLDLineBase*> steps;
    for (const char* text : {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat", "0 STEP", "0 ROTSTEP 0 90 0 ADD", "0 // x",
                             "0 STEP"}) {
        TLDInsertPos pos;
        TLDLineBase* line = s->addNewLine(TString(text), pos, true);
        ASSERT_NE(line, nullptr) << text;
        if (line->getMetaID() == 2)
            steps.push_back(line);
    }
    // Must hold before the loop below indexes the vector.
    ASSERT_EQ(steps.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(description(*steps[size_t(i)]),
                  "Step meta indicating the end of building step " + std::to_string(i + 1) + ".");
    // Not placed yet: step 1.
    TLDStepMetaLine loose(&file, TString(), s, false);
    EXPECT_EQ(description(loose), "Step meta indicating the end of building step 1.");
    // Without subfile, or in a missing file's placeholder.
    TLDFile missing(TString("gone.ldr"), dkModel);
    // These lines do have a subfile, but it belongs to a file built from a name alone. No step
    // number can be given there, so the description falls back to the general wording for each
    // kind.
    TLDStepMetaLine plain(&missing, TString(), missing.mainSubFile(), false);
    TLDStepMetaLine rot(&missing, TString(), missing.mainSubFile(), true);
    EXPECT_EQ(description(plain), "Building step meta.");
    EXPECT_EQ(description(rot), "Rotated building step meta.");
    TLDStepMetaLine detached(nullptr, TString(), nullptr, true);
    EXPECT_EQ(description(detached), "Rotated building step meta.");
}

// The same subfile is asked twice, before and after it gets a generator, which shows that the
// generator alone causes the refusal.
TEST(TLDStepMetaLine, RefusedInGeneratedSubFilesOnly) {
    TLDFile file(TString("\\tmp\\hose.dat"), TString(), lkPlain, dkPart, true, false);
    TLDSubFile* s = file.mainSubFile();
    TLDStepMetaLine line(&file, TString(), s, false);
    TString error;
    EXPECT_TRUE(line.isAllowedInSubFile(s, &error));
    // An allowed line leaves the error text untouched, so callers should go by the returned value.
    EXPECT_TRUE(error.isEmpty());
    s->setGenerator(std::make_unique<TGeneratorBase>(s));
    EXPECT_FALSE(line.isAllowedInSubFile(s, &error));
    // The three escaped bytes are the UTF-8 form of the curly apostrophe U+2019, not the ASCII
    // one.
    EXPECT_EQ(error.toUtf8(), "Step meta's aren\xE2\x80\x99t allowed in this kind of subfile.");
    // The subfile's own check reaches the same answer, and it accepts a null pointer for the error
    // text.
    EXPECT_FALSE(s->isLineAllowed(&line, false, nullptr));
}

// Angles are shown rounded to two decimals, so 12.345 appears as 12.35. END has the parameter
// style, while a mode that follows angles has the value style.
TEST(TLDStepMetaLine, SourceRunsAndDialog) {
    struct Case {
        const char* line;
        std::vector<std::pair<std::string, std::string>> runs;
    } cases[] = {
        {"0 STEP", {{"0", "LDrawHL_lineType"}, {"STEP", "LDrawHL_step"}}},
        {"0 ROTSTEP END", {{"0", "LDrawHL_lineType"}, {"ROTSTEP", "LDrawHL_step"}, {"END", "LDrawHL_metaParam"}}},
        {"0 ROTSTEP 12.345 0 -90 ADD",
         {{"0", "LDrawHL_lineType"}, {"ROTSTEP", "LDrawHL_step"}, {"12.35", "LDrawHL_pos"}, {"0", "LDrawHL_pos"},
          {"-90", "LDrawHL_pos"}, {"ADD", "LDrawHL_metaValue"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RunRecorder recorder;
        stepMetaLineParse(c.line)->writeSourceRuns(recorder);
        std::vector<std::pair<std::string, std::string>> runs;
        for (const auto& r : recorder.runs)
            if (r.style != "advance")
                runs.emplace_back(r.text, r.style);
        EXPECT_EQ(runs, c.runs);
    }
    // Stands in for the user interface and has to exist before the dialog is asked for.
    FakeUi ui;
    std::unique_ptr<TLDStepMetaLine> line = stepMetaLineParse("0 STEP");
    EXPECT_TRUE(line->showPropsDialog(nullptr));
    EXPECT_EQ(ui.dialogs, std::vector<std::string>{"runStepMetaDlg "});
}

// Steps have filter entries of their own. The general entries hide the comment line here but not
// the step.
TEST(TLDStepMetaLine, FilterUsesItsStepEntries) {
    std::unique_ptr<TLDStepMetaLine> line = stepMetaLineParse("0 STEP");
    TLDFile file(TString("\\tmp\\m.ldr"), TString(), lkPlain, dkModel, true, false);
    TCommentMetaLine other(&file, TString("0 x"), nullptr);
    TLDLineFilter filter;
    filter.firstOn = filter.secondOn = true;  // hides other metas, not steps
    EXPECT_TRUE(line->passesFilter(filter, fcFirst));
    EXPECT_TRUE(line->passesFilter(filter, fcSecond));
    EXPECT_FALSE(other.passesFilter(filter, fcFirst));
    struct Case {
        bool on;
        uint32_t mask;
        bool passes;
    } cases[] = {{false, 0, true}, {true, 0, false}, {true, 2, false}, {true, 1, true}, {true, 6, true}};
    // With the step filter off the mask is ignored, so mask 0 passes; with it on, masks 0 and 2
    // hide a plain STEP while 1 and 6 let it through. The first and second columns are set one at
    // a time, and each must leave the answer for the other as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        TLDLineFilter first;
        first.firstStepOn = c.on;
        first.firstStepMask = c.mask;
        EXPECT_EQ(line->passesFilter(first, fcFirst), c.passes);
        EXPECT_TRUE(line->passesFilter(first, fcSecond));
        TLDLineFilter second;
        second.secondStepOn = c.on;
        second.secondStepMask = c.mask;
        EXPECT_EQ(line->passesFilter(second, fcSecond), c.passes);
        EXPECT_TRUE(line->passesFilter(second, fcFirst));
    }
}

}  // namespace
