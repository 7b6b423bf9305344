/*
 * Checks how a Zarvo meta line is read, kept and written back, both for unknown keywords and for a
 * small test class with two known properties. The tests parse the text behind "!ZARVO" or behind
 * the keyword, in part change a field and call markChanged, and then compare the written text. An
 * unchanged line comes back as it was read, while a changed one is rebuilt from its known
 * properties followed by the unknown ones. Malformed and unsupported lines are the exception: they
 * keep their text even after a change.
 */
#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "MetaTestSupport.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TZarvoMetaLine.h"

using namespace metatest;

namespace {

const char* const unsupportedWarning =
    "This version of Zarvo does not support the Zarvo meta \"%s\", upgrading to the latest version might fix this.";

// Puts the keyword into the expected warning. The message takes a bit over 100 of the 256
// characters, and snprintf would cut off a very long keyword.
std::string unsupported(const char* keyword) {
    char buf[256];
    std::snprintf(buf, sizeof buf, unsupportedWarning, keyword);
    return buf;
}

// A meta of our own with two known properties (defaults left out), standing in for the real ones.
class TestMeta : public TZarvoMetaLine {
public:
    TestMeta(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TZarvoMetaLine(file, text, subFile, metaContent, true) {}
    TString getMetaKeyword() const override { return keywordText(kwContent); }
    // Serves both directions: with reading set the store fills the fields, otherwise the fields go
    // to the store. The order of the calls is therefore the order in which the properties are
    // written, type before len.
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override {
        (void)log; (void)forFile;
        store.ioString(reading, TString("type"), type, TString());
        store.ioInt(reading, TString("len"), len, 0);
        // Two values of type stand for content the class cannot accept, which lets a test choose
        // the resulting state through the text alone. The state is touched only while reading, so
        // writing cannot change it.
        if (reading && type == TString("bad"))
            textState = tsMalformed;
        if (reading && type == TString("future"))
            textState = tsUnsupported;
    }
    std::unique_ptr<TLDLineBase> newDefault(bool, TLDFile*, TLDSubFile*) const override { return nullptr; }
    TLDLineKind getLineKind() const override { return lkNone; }
    void getDescription(TString& out) const override { out = TString("Test meta."); }

    // The initial values equal the defaults given in parseProperty, so an untouched meta writes
    // neither property.
    TString type;
    int len = 0;
};

TEST(UnknownZarvoMeta, KeepsKeywordAndPropertiesAndWarnsOnce) {
    struct Case {
        const char* line;
        const char* rest;  // behind "!ZARVO", keyword included
        const char* keyword;
        const char* rebuilt;
    } cases[] = {
        {"0 !ZARVO FUTURE_META [a=1] [ b = x y ]", "FUTURE_META [a=1] [ b = x y ]", "FUTURE_META",
         "0 !ZARVO FUTURE_META [a=1] [b=x y]"},
        {"0 !zarvo future_Meta [a=1]", "future_Meta [a=1]", "future_Meta", "0 !ZARVO future_Meta [a=1]"},
        {"0 !ZARVO PART", "PART", "PART", "0 !ZARVO PART "},
        {"0 !ZARVO FOO words [k=v] between [only] []", "FOO words [k=v] between [only] []", "FOO",
         "0 !ZARVO FOO [k=v]"},
    };
    // Rebuilding keeps only key and value pairs, trimmed of blanks: from the FOO line the loose
    // words, "[only]" and "[]" disappear and [k=v] stays. The keyword keeps its case, whereas
    // "!zarvo" is written in capitals. Without properties the blank behind the keyword remains.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        zarvo_test::LogCapture log;
        TUnknownZarvoMetaLine meta(nullptr, TString(c.line), nullptr);
        meta.parseLine(TString(c.rest), log.sink());
        EXPECT_EQ(u8(meta.keyword), c.keyword);
        EXPECT_EQ(meta.getTextState(), tsParsed);
        // Compared with plain numbers, so that renumbering the enumerations is noticed here.
        EXPECT_EQ(meta.getMetaID(), 26);
        EXPECT_EQ(meta.getLineKind(), 36);
        EXPECT_EQ(description(meta), "Unknown Zarvo meta.");
        EXPECT_EQ(log.messages(logLevelWarning), std::vector<std::string>{unsupported(c.keyword)});
        // Nothing was changed, so the text read comes back, including the parts that a rebuild
        // drops.
        EXPECT_EQ(written(meta), c.line);
        EXPECT_EQ(rebuilt(meta), c.rebuilt);
    }
}

TEST(UnknownZarvoMeta, NoWarningWithoutTargetOrBelowWarningLevel) {
    // The sink exists here but lets only errors through, while the second meta gets no sink at
    // all. The one count at the end covers both.
    zarvo_test::LogCapture log(logLevelError);
    TUnknownZarvoMetaLine quiet(nullptr, TString("0 !ZARVO X"), nullptr);
    quiet.parseLine(TString("X"), log.sink());
    TUnknownZarvoMetaLine noTarget(nullptr, TString("0 !ZARVO X"), nullptr);
    noTarget.parseLine(TString("X"), nullptr);
    EXPECT_EQ(log.count(), 0);
}

TEST(UnknownZarvoMeta, SourceRunsAndNoDialog) {
    TUnknownZarvoMetaLine meta(nullptr, TString("0 !ZARVO FUT [a=1]"), nullptr);
    meta.parseLine(TString("FUT [a=1]"), nullptr);
    RunRecorder runs;
    meta.writeSourceRuns(runs);
    EXPECT_EQ(runs.text(), "0 !ZARVO FUT [a=1]");
    EXPECT_EQ(runs.styleOf("!ZARVO"), "LDrawHL_Zarvo");
    EXPECT_EQ(runs.styleOf("FUT"), "LDrawHL_Zarvo2ndKW");
    EXPECT_EQ(runs.styleOf("[a=1]"), "LDrawHL_ZarvoParams");
    EXPECT_EQ(meta.newDefault(true, nullptr, nullptr), nullptr);
    // Has to exist before the dialog is asked for, since it records the message shown in its
    // place.
    FakeUi ui;
    EXPECT_FALSE(meta.showPropsDialog(nullptr));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"There is no property dialog available for the selected line type."});
}

TEST(ZarvoMeta, KnownPropertiesFirstThenUnknownOnesInReadOrder) {
    struct Case {
        const char* rest;
        int newLen;
        const char* rebuilt;
    } cases[] = {
        {"[x=1] [len=5] [type=path] [y=2]", 7, "0 !ZARVO CONTENT [type=path] [len=7] [x=1] [y=2]"},
        {"[len=1] [len=2]", 1, "0 !ZARVO CONTENT [len=1] [len=2]"},  // the first one is read and rewritten
        {"[ len = 3 ] [note=a=b]", 3, "0 !ZARVO CONTENT [len=3] [note=a=b]"},
        {"[type=path] [len=4", 4, "0 !ZARVO CONTENT [type=path] [len=4]"},  // unclosed: runs to the end
        {"", 0, "0 !ZARVO CONTENT "},
    };
    // In the first case len is read as 5 and set to 7; type and len then move to the front, and x
    // and y follow in the order read. A value may itself contain "=", as "note=a=b" splits at the
    // first one only.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        TestMeta meta(nullptr, TString("0 !zarvo content ") + TString(c.rest), nullptr);
        meta.parseLine(TString(c.rest), nullptr);
        EXPECT_EQ(meta.getTextState(), tsParsed);
        meta.len = c.newLen;
        // Without this the line would still return the text it was read from, and the new len
        // would not appear.
        meta.markChanged();
        EXPECT_EQ(written(meta), c.rebuilt);
    }
}

// A repeated key is read from its first occurrence; what is written reads back the same,
// also when the first occurrence is written empty and so left out.
TEST(ZarvoMeta, TheFirstOfARepeatedKeyWinsWhenReadAndWhenWritten) {
    struct Case {
        const char* rest;
        int newLen;
        const char* rebuilt;
        const char* repeated;  // the key warned about
    } cases[] = {
        {"[type=] [x=1] [type=path]", 0, "0 !ZARVO CONTENT [x=1]", "type"},
        // The class writes its default: the first one is left out and takes the later one with it.
        {"[len=5] [len=9]", 0, "0 !ZARVO CONTENT ", "len"},
        {"[len=5] [x=1] [len=9] [len=]", 6, "0 !ZARVO CONTENT [len=6] [x=1] [len=9]", "len"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        zarvo_test::LogCapture log;
        TestMeta meta(nullptr, TString("0 !ZARVO CONTENT ") + TString(c.rest), nullptr);
        meta.parseLine(TString(c.rest), log.sink());
        // One warning per key, not per repetition: the last case gives len three times and still
        // expects a single message.
        EXPECT_EQ(log.messages(logLevelWarning),
                  std::vector<std::string>{std::string("The property \"") + c.repeated +
                                           "\" is given more than once in the Zarvo meta \"CONTENT\", only the "
                                           "first value is used."});
        // Kept from the first reading to compare with the second. In the first case it is empty;
        // had "[type=path]" survived the rewrite, it would now be the first occurrence and read
        // back as "path".
        const TString type = meta.type;
        meta.len = c.newLen;
        meta.markChanged();
        EXPECT_EQ(written(meta), c.rebuilt);
        TestMeta again(nullptr, TString(c.rebuilt), nullptr);
        // Skips the 17 characters of "0 !ZARVO CONTENT ", because parseLine expects only what
        // follows the keyword.
        again.parseLine(TString(c.rebuilt).mid(17), nullptr);
        EXPECT_EQ(again.len, c.newLen);
        EXPECT_EQ(again.type, type);
    }

    // A keyword this version does not know follows the same rule.
    TUnknownZarvoMetaLine unknown(nullptr, TString("0 !ZARVO FUT [k=] [k=v] [a=1] [a=2]"), nullptr);
    // The empty "[k=]" is left out and takes "[k=v]" with it, while a has a value in its first
    // occurrence and keeps both entries. The source runs below have to show the same text.
    unknown.parseLine(TString("FUT [k=] [k=v] [a=1] [a=2]"), nullptr);
    EXPECT_EQ(rebuilt(unknown), "0 !ZARVO FUT [a=1] [a=2]");
    RunRecorder runs;
    unknown.writeSourceRuns(runs);
    EXPECT_EQ(runs.text(), "0 !ZARVO FUT [a=1] [a=2]");
}

TEST(ZarvoMeta, MalformedAndUnsupportedMetasKeepWhatTheyRead) {
    struct Case {
        const char* rest;
        int state;
        const char* warning;
    } cases[] = {
        {"[type=bad] [len=2]", tsMalformed,
         "Malformed meta detected, it will be ignored. Upgrading to the latest Zarvo version might fix this."},
        {"[type=future] [len=2]", tsUnsupported,
         "Not fully supported version of meta detected, it will be ignored. Upgrading to the latest Zarvo version "
         "might fix this."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        zarvo_test::LogCapture log;
        // The two blanks behind the keyword tell the kept text from a newly composed one, which
        // has a single blank.
        const TString line = TString("0 !ZARVO CONTENT  ") + TString(c.rest);
        TestMeta meta(nullptr, line, nullptr);
        meta.parseLine(TString(c.rest), log.sink());
        EXPECT_EQ(meta.getTextState(), c.state);
        EXPECT_EQ(log.messages(logLevelWarning), std::vector<std::string>{c.warning});
        meta.len = 9;
        meta.markChanged();
        EXPECT_EQ(written(meta), u8(line));  // never rebuilt from fields
        // Even a forced rebuild uses the properties as read: len was set to 9 above, but the text
        // still says 2.
        TString forced;
        meta.getText(forced, true, true);
        EXPECT_EQ(u8(forced), std::string("0 !ZARVO CONTENT ") + c.rest);
    }
}

TEST(ZarvoMeta, AssignFromTakesTheOthersCurrentFields) {
    TestMeta source(nullptr, TString("0 !ZARVO CONTENT [type=path] [len=1] [x=1]"), nullptr);
    source.parseLine(TString("[type=path] [len=1] [x=1]"), nullptr);
    // The text read still says 1, so a copy made from the text instead of the fields would be
    // caught. The unknown x has no field in the class and must come across as well.
    source.len = 5;  // edited after reading
    TestMeta copy(nullptr, TString(), nullptr);
    copy.assignFrom(source);
    EXPECT_EQ(copy.len, 5);
    EXPECT_EQ(u8(copy.type), "path");
    EXPECT_EQ(rebuilt(copy), "0 !ZARVO CONTENT [type=path] [len=5] [x=1]");
}

}  // namespace
