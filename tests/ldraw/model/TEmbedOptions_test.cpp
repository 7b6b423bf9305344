/*
 * Checks a record of embedding options from three sides: which fields make hasWork() true, how
 * configIO() carries the record to and from a TIniValueIO group, and what setDefaultsFor()
 * proposes for a loaded file. The second argument of configIO() picks the direction, false to
 * write and true to read. Records are deliberately filled with stale values before a reset or a
 * read, so that a field left untouched shows up. The tests share no state.
 */
#include <gtest/gtest.h>

#include <functional>

#include "foundation/TIniValueIO.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TEmbedOptions.h"
#include "ldraw/model/TLDFile.h"

namespace {

using zarvo_test::DocFixture;

// Which fields count as work: each case sets fields on a reset record.
TEST(TEmbedOptions, HasWorkLooksAtEveryFieldButTheForceSwitchesAndUserKind) {
    // The setter is a function rather than a value, so a case can leave the record alone, assign
    // several fields or call a method such as setDefaultsFor().
    struct Case {
        const char* name;
        std::function<void(TEmbedOptions&)> set;
        bool work;
    } cases[] = {
        {"reset", [](TEmbedOptions&) {}, false},
        {"user kind and force switches",
         [](TEmbedOptions& o) { o.userIsLDraw = o.forceAuthor = o.forceLicense = true; }, false},
        {"sfDel out of range", [](TEmbedOptions& o) { o.sfDel = 7; }, false},
        {"licence only", [](TEmbedOptions& o) { o.license = TString("CC"); }, true},
        {"prefixDel", [](TEmbedOptions& o) { o.prefixDel = TString("a"); }, true},
        {"prefixAdd", [](TEmbedOptions& o) { o.prefixAdd = TString("a"); }, true},
        {"author", [](TEmbedOptions& o) { o.author = TString("A"); }, true},
        {"user", [](TEmbedOptions& o) { o.user = TString("u"); }, true},
        {"subtCol", [](TEmbedOptions& o) { o.subtCol = true; }, true},
        {"syncDescr", [](TEmbedOptions& o) { o.syncDescr = true; }, true},
        {"sfDel embParts", [](TEmbedOptions& o) { o.sfDel = sfrEmbParts; }, true},
        {"defaults", [](TEmbedOptions& o) { o.setDefaultsFor(nullptr, TString(), TString(), false); }, true},
    };
    for (const Case& c : cases) {
        TEmbedOptions o;
        // A licence alone counts as work, so the "reset" case fails if clear() leaves this one
        // behind.
        o.license = TString("left over");
        o.clear();
        c.set(o);
        EXPECT_EQ(o.hasWork(), c.work) << c.name;
    }
}

// A written record reads back the same, key spellings included; missing keys read as reset
// and unknown removal names as "none".
TEST(TEmbedOptions, ConfigRoundTripAndMissingOrUnknownKeys) {
    TEmbedOptions o;
    // Both prefixes end in a space, which has to survive the trip through the group.
    o.prefixDel = TString("Old - ");
    o.prefixAdd = TString("New - ");
    o.embedUnOffParts = o.subtAlias = o.syncName = o.userIsLDraw = o.forceLicense = true;
    o.sfDel = sfrNonDepEmbParts;
    o.author = TString("A. Builder");
    o.user = TString("ab");
    o.license = TString("Redistributable under CCAL version 2.0 : see CAreadme.txt");
    TIniValueIO group;
    o.configIO(group, false);
    // The literal key is checked because a round trip alone would still pass if writing and
    // reading changed their spelling together, while stored settings would no longer be found.
    EXPECT_EQ(group.getValue(TString("froceLicense"), TString()).toUtf8(), "true");
    EXPECT_EQ(group.getValue(TString("sfDel"), TString()).toUtf8(), "nonDepEmbParts");
    TEmbedOptions back;
    // Set against the written record, where it is false, so reading has to overwrite it and not
    // merely add the true switches.
    back.subtCol = true;
    back.configIO(group, true);
    EXPECT_EQ(back.prefixDel, o.prefixDel);
    EXPECT_EQ(back.prefixAdd, o.prefixAdd);
    EXPECT_EQ(back.author, o.author);
    EXPECT_EQ(back.user, o.user);
    EXPECT_EQ(back.license, o.license);
    EXPECT_EQ(back.sfDel, sfrNonDepEmbParts);
    EXPECT_TRUE(back.embedUnOffParts && back.subtAlias && back.syncName && back.userIsLDraw && back.forceLicense);
    EXPECT_FALSE(back.subtCol || back.subtMov || back.forceAuthor || back.forceLineOrder || back.syncDescr);

    TIniValueIO only;
    only.setValue(TString("subtMov"), TString("true"));
    only.setValue(TString("sfDel"), TString("all"));
    TEmbedOptions read;
    read.author = TString("kept?");
    read.sfDel = sfrEmbParts;
    read.configIO(only, true);
    EXPECT_TRUE(read.subtMov);
    EXPECT_EQ(read.sfDel, sfrNone);
    EXPECT_TRUE(read.author.isEmpty());
    // With the one switch from the group turned off, hasWork() covers the remaining fields in a
    // single check, apart from the force switches and user kind it ignores.
    read.subtMov = false;
    EXPECT_FALSE(read.hasWork());
}

// The detected name prefix is proposed only when it holds " - "; the author fields are the
// defaults passed in.
TEST(TEmbedOptions, DefaultsTakeADashedPrefixAndTheDefaultAuthor) {
    DocFixture docs;
    // Three names starting with "Car - " give that prefix. "Truck_" is common to both names but
    // has no " - ", and the last text has no FILE lines to compare, so both expect an empty
    // prefix.
    struct Case {
        const char* name;
        const char* text;
        const char* prefix;
    } cases[] = {
        {"dashed", "0 FILE Car - body.ldr\n0 FILE Car - wheel.ldr\n0 FILE Car - seat.ldr\n", "Car - "},
        {"plain", "0 FILE Truck_body.ldr\n0 FILE Truck_wheel.ldr\n", ""},
        {"single", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLDFile* file = docs.load(std::string("\\m\\") + c.name + ".mpd", c.text);
        TEmbedOptions o;
        o.setDefaultsFor(file, TString("Default Author"), TString("dauthor"), false);
        // The same prefix goes into both fields, the one to remove and the one to add.
        EXPECT_EQ(o.prefixDel.toUtf8(), c.prefix);
        EXPECT_EQ(o.prefixAdd.toUtf8(), c.prefix);
        EXPECT_TRUE(o.embedUnOffParts && o.subtMov && o.forceLineOrder && o.syncName && o.syncDescr);
        EXPECT_FALSE(o.subtAlias || o.subtCol || o.forceAuthor || o.forceLicense || o.userIsLDraw);
        EXPECT_EQ(o.sfDel, sfrNone);
        EXPECT_EQ(o.author.toUtf8(), "Default Author");
        EXPECT_EQ(o.user.toUtf8(), "dauthor");
        EXPECT_EQ(o.license.toUtf8(), "Redistributable under CCAL version 2.0 : see CAreadme.txt");
    }
}

}  // namespace
