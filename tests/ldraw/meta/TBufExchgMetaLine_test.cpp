/*
 * Checks how a BUFEXCHG line is read, corrected, written back and admitted to a subfile. Text goes
 * first through parseLDLine, which picks the class and leaves the remaining text in rest, and then
 * through parseLine, which fills the fields and reports to the captured log. The table compares
 * fields, messages and saved text for each input. The other tests skip the parser: they take lines
 * from the factory or the constructor and ask them for default text, display runs, the dialog and
 * permission to stand in a given subfile.
 */
#include <gtest/gtest.h>

#include "MetaTestSupport.h"
#include "ldraw/meta/TBufExchgMetaLine.h"
#include "ldraw/meta/TLDMetaFactory.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"

using namespace metatest;

namespace {

// Messages are compared whole, so the wording here has to match the logged text to the letter.
const char* const invalidName =
    "Buffer exchange meta uses an invalid name \"%s\", will truncate it to the uppercase first character if "
    "possible.";

// Fills in the first "%s" only. The format has to contain one, since replace throws
// std::out_of_range when find returns npos.
std::string withWord(const char* format, const char* word) {
    std::string out(format);
    out.replace(out.find("%s"), 2, word);
    return out;
}

// A name is cut to its first character in uppercase, and becomes A if that is no letter: "buffer"
// gives B, "7up" gives A. A single lowercase letter is accepted without a warning. With a missing
// or unknown command the line is malformed and isStore stays true.
TEST(TBufExchgMetaLine, ReadsLetterAndCommandAndCorrectsBadNames) {
    struct Case {
        const char* line;
        char letter;
        bool store;
        int state;
        const char* badName;  // null: no warning
        // An empty string is not the same as null here: it expects the error with nothing between
        // the quotes, as for "0 BUFEXCHG Z".
        const char* error;    // null: none; else the command word
        // A corrected name reaches the saved text without markChanged, while malformed lines, and
        // "b" in lowercase, are saved as read.
        const char* saved;    // what a save writes without further edits
    } cases[] = {
        {"0 BUFEXCHG A STORE", 'A', true, tsParsed, nullptr, nullptr, "0 BUFEXCHG A STORE"},
        {"0 bufexchg b retrieve", 'B', false, tsParsed, nullptr, nullptr, "0 bufexchg b retrieve"},
        {"0 BUFEXCHG buffer RETRIEVE", 'B', false, tsParsed, "buffer", nullptr, "0 BUFEXCHG B RETRIEVE"},
        {"0 BUFEXCHG 7up STORE", 'A', true, tsParsed, "7up", nullptr, "0 BUFEXCHG A STORE"},
        {"0 BUFEXCHG Z", 'Z', true, tsMalformed, nullptr, "", "0 BUFEXCHG Z"},
        {"0 BUFEXCHG Z KEEP it", 'Z', true, tsMalformed, nullptr, "KEEP", "0 BUFEXCHG Z KEEP it"},
        {"0 BUFEXCHG", 'A', true, tsMalformed, "", "", "0 BUFEXCHG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        zarvo_test::LogCapture log;
        TString rest;
        std::unique_ptr<TLDLineBase> made(parseLDLine(nullptr, nullptr, TString(c.line), rest));
        made->parseLine(rest, log.sink());
        auto* buf = dynamic_cast<TBufExchgMetaLine*>(made.get());
        ASSERT_NE(buf, nullptr);
        EXPECT_EQ(buf->bufferName, c.letter);
        EXPECT_EQ(buf->isStore, c.store);
        EXPECT_EQ(buf->getTextState(), c.state);
        // The kind follows isStore, so a malformed line counts as a store too.
        EXPECT_EQ(buf->getLineKind(), c.store ? lkBufExChgSave : lkBufExChgLoad);
        EXPECT_EQ(log.messages(logLevelWarning),
                  c.badName ? std::vector<std::string>{withWord(invalidName, c.badName)} : std::vector<std::string>{});
        EXPECT_EQ(log.messages(logLevelError),
                  c.error ? std::vector<std::string>{withWord("Unknown buffer exchange command: \"%s\", ignoring.",
                                                              c.error)}
                          : std::vector<std::string>{});
        EXPECT_EQ(written(*buf), c.saved);
    }
}

// The flag given to newDefault picks the command, not the line it is called on: the retrieving
// line yields a STORE line for true.
TEST(TBufExchgMetaLine, DefaultsRunsAndDescriptions) {
    std::unique_ptr<TLDLineBase> store(newMetaLineOfKind(lkBufExChgSave, nullptr, nullptr));
    std::unique_ptr<TLDLineBase> load(newMetaLineOfKind(lkBufExChgLoad, nullptr, nullptr));
    EXPECT_EQ(rebuilt(*store), "0 BUFEXCHG A STORE");
    EXPECT_EQ(rebuilt(*load), "0 BUFEXCHG A RETRIEVE");
    EXPECT_EQ(description(*store), "Buffer exchange storage meta.");
    EXPECT_EQ(description(*load), "Buffer exchange retrieval meta.");
    EXPECT_EQ(rebuilt(*load->newDefault(false, nullptr, nullptr)), "0 BUFEXCHG A RETRIEVE");
    EXPECT_EQ(rebuilt(*load->newDefault(true, nullptr, nullptr)), "0 BUFEXCHG A STORE");
    RunRecorder runs;
    load->writeSourceRuns(runs);
    EXPECT_EQ(runs.text(), "0 BUFEXCHG A RETRIEVE");
    EXPECT_EQ(runs.styleOf("A"), "LDrawHL_metaValue");
    EXPECT_EQ(runs.styleOf("RETRIEVE"), "LDrawHL_metaParam");
    // Has to exist before showPropsDialog runs, because it records the dialog call instead of a
    // real dialog opening.
    FakeUi ui;
    EXPECT_TRUE(store->showPropsDialog(nullptr));
    EXPECT_EQ(ui.dialogs, std::vector<std::string>{"runBufExchgMetaDlg "});
}

// Each refusal has its own cause: a part, a file that is missing, a template location, or a model
// with a part's level. The error pointer is optional; when given, it stays empty on success and
// receives the refusal text otherwise.
TEST(TBufExchgMetaLine, RefusedInPartsMissingFilesAndTemplates) {
    const TString refusal(u"Buffer exchange meta's aren\u2019t allowed in this kind of subfile.");
    TBufExchgMetaLine line(nullptr, TString(), nullptr);
    TLDFile model(TString("\\tmp\\model.ldr"), TString(), lkPlain, dkModel, true, false);
    TString error;
    EXPECT_TRUE(line.isAllowedInSubFile(model.mainSubFile(), &error));
    EXPECT_TRUE(error.isEmpty());
    TLDFile part(TString("\\tmp\\part.dat"), TString(), lkPlain, dkPart, true, false);
    part.mainSubFile()->setLevel(3, true);
    EXPECT_FALSE(line.isAllowedInSubFile(part.mainSubFile(), &error));
    EXPECT_EQ(error, refusal);
    TLDFile missing(TString("gone.ldr"), dkModel);
    EXPECT_FALSE(line.isAllowedInSubFile(missing.mainSubFile(), nullptr));
    TLDFile templ(TString("\\tpl\\model.ldr"), TString("model.ldr"), lkDefTemplate, dkModel, true, false);
    EXPECT_FALSE(line.isAllowedInSubFile(templ.mainSubFile(), nullptr));
    // A model that renders as a part (level 2 or 3) refuses it, unless only its header is read.
    TLDFile shaped(TString("\\tmp\\shaped.ldr"), TString(), lkPlain, dkModel, true, false);
    shaped.mainSubFile()->setLevel(3, false);
    EXPECT_FALSE(line.isAllowedInSubFile(shaped.mainSubFile(), nullptr));
    // Same path and kind as the file above; the last constructor argument is what limits reading
    // to the header and lets the line through.
    TLDFile header(TString("\\tmp\\shaped.ldr"), TString(), lkPlain, dkModel, true, true);
    header.mainSubFile()->setLevel(2, false);
    EXPECT_TRUE(line.isAllowedInSubFile(header.mainSubFile(), nullptr));
}

}  // namespace
