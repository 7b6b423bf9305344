#include <gtest/gtest.h>

#include "DocFixture.h"
#include "foundation/TIniValueIO.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDrawColorRef.h"

namespace {

TEST(TLDrawColorRef, InheritedCodesResolveToNoColourOthersThroughTheLink) {
    TLDrawColorRef plain(4);
    plain.resolve();
    EXPECT_EQ(plain.color, nullptr);  // no library link installed: stays unresolved

    zarvo_test::DocFixture docs;  // the link while it lives
    for (int code : {16, 24}) {
        TLDrawColorRef inherited(code);
        inherited.color = docs.getColor(4);
        inherited.resolve();
        EXPECT_EQ(inherited.color, nullptr) << code;
    }
    TLDrawColorRef red;
    red.set(4);
    EXPECT_EQ(red.code, 4);
    EXPECT_EQ(red.color, docs.getColor(4));
}

TEST(TLDrawColorRef, SettingsExchangeResolvesOnlyAChangedCode) {
    zarvo_test::DocFixture docs;
    const TLDrawColorRef def(16);
    struct Case {
        const char* stored;  // null: key missing
        int before;
        int after;
        bool changed;
    } cases[] = {
        {"4", 16, 4, true}, {"4", 4, 4, false}, {nullptr, 4, 16, true}, {"x", 7, 16, true}, {"24", 4, 24, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        TIniValueIO store;
        if (c.stored)
            store.setValue(TString("wCol"), TString(c.stored));
        TLDrawColorRef ref(c.before);
        ref.resolve();
        TLDrawColor* const marker = reinterpret_cast<TLDrawColor*>(&ref);  // shows an untouched pointer
        if (!c.changed)
            ref.color = marker;
        EXPECT_EQ(ioColor(store, true, TString("wCol"), ref, def), c.changed);
        EXPECT_EQ(ref.code, c.after);
        if (c.changed)
            EXPECT_EQ(ref.color, TLDrawColorRef::isInherited(c.after) ? nullptr : docs.getColor(c.after));
        else
            EXPECT_EQ(ref.color, marker);  // an unchanged code is not looked up again
    }
    TIniValueIO plain, omit(true);
    TLDrawColorRef red(4);
    ioColor(plain, false, TString("wCol"), red, def);
    ioColor(omit, false, TString("wCol"), red, def);
    EXPECT_EQ(plain.getValue(TString("wCol"), TString()).toUtf8(), "4");
    EXPECT_EQ(omit.getValue(TString("wCol"), TString()).toUtf8(), "4");
    TLDrawColorRef main(16);
    ioColor(omit, false, TString("wCol"), main, def);
    EXPECT_TRUE(omit.getValue(TString("wCol"), TString("x")).isEmpty());  // equal to the default: left empty
}

// A colour table that answers for the inherited codes too, as the library's does.
class EveryCode : public zarvo_test::DocFixture {
public:
    TLDrawColor* getColor(int code) override { return reinterpret_cast<TLDrawColor*>(&table[code & 511]); }
    char table[512] = {};
};

TEST(TLDrawColorRef, ReferenceLinesInheritCodes16And24) {
    EveryCode docs;
    struct Case {
        const char* line;
        int code;
        bool hasObject;
    } cases[] = {{"1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat", 16, false},
                 {"1 24 0 0 0 1 0 0 0 1 0 0 0 1 a.dat", 16, false},
                 {"1 4 0 0 0 1 0 0 0 1 0 0 0 1 a.dat", 4, true}};
    for (const Case& c : cases) {
        TString rest;
        std::unique_ptr<TLDLineBase> line(parseLDLine(nullptr, nullptr, TString(c.line), rest));
        line->parseLine(rest, nullptr);
        auto* ref = static_cast<TLDRefLine*>(line.get());
        EXPECT_EQ(ref->colorCode(), c.code) << c.line;
        EXPECT_EQ(ref->getColor(), c.hasObject ? docs.getColor(c.code) : nullptr) << c.line;
    }
}

}  // namespace
