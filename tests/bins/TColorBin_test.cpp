/*
 * Covers the life of the colour bin: init() loads the groups, favourites and history from disk,
 * and deinit() writes back what changed. In between, colour use and favourite changes update the
 * lists, post notifications and reach the groups that display those lists. The tests prepare files
 * before init(), act on the bin and then compare memory, notifications or file contents. Time
 * comes from the fixture's clock, so time stamps and time frames can be checked exactly.
 */
#include <gtest/gtest.h>

#include "bins/ColorBinFixture.h"
#include "bins/TColorBinKinds.h"
#include "foundation/TIniFile.h"
#include "support/LogCapture.h"

namespace {

using bintest::BinFixture;

// The numbers keep the order of the list, in which a colour just used comes first.
std::vector<int> history(TColorBin& bin) {
    std::vector<int> out;
    for (int i = 0; i < bin.history().count(); ++i)
        out.push_back(bin.history().at(i)->colorNumber);
    return out;
}

TEST(TColorBin, AFreshConfigurationStartsEmptyAndWritesItsFilesAtShutdown) {
    BinFixture f;
    zarvo_test::LogCapture log;
    f.bin->init();
    ASSERT_NE(f.bin->root(), nullptr);
    EXPECT_EQ(f.bin->root()->caption().toUtf8(), "Bin selection");
    EXPECT_EQ(f.bin->root()->count(), 0);
    EXPECT_EQ(f.bin->favorites().count(), 0);
    EXPECT_FALSE(log.contains("Could not open or read from file.")) << log.dump();  // a first start has no files yet
    f.bin->deinit();
    // The root group gets default options when its file is absent, and deinit() writes them out
    // with CRLF line ends.
    EXPECT_EQ(bintest::readFile(f.binFile("sysRoot.cbg")),
              "[options]\r\nkind=sysRoot\r\ncaption=Bin selection\r\ndescription=\r\nsorted=true\r\nsortInsens=true\r\n");
    EXPECT_EQ(bintest::readFile(f.cfgFile("colorBin.fav")), "");
    EXPECT_EQ(bintest::readFile(f.cfgFile("colorBin.his")), "");
    // Written once: an unchanged group is left alone the next time.
    EXPECT_FALSE(f.bin->root()->modified());
}

TEST(TColorBin, BinsFollowTheFoldersAndABrokenBinRootBecomesAnEmptyMenu) {
    BinFixture f;
    bintest::writeFile(f.binFile("sysRoot.cbg"), "[options]\nkind=sysRoot\n\n<ignore>\nhidden\n");
    bintest::writeFile(f.binFile("zeta/root.cbg"), "[options]\nkind=menu\ncaption=Z\n");
    bintest::writeFile(f.binFile("Alpha/root.cbg"), "[options]\nkind=static\n");  // any kind but "sysRoot" may head a bin
    bintest::writeFile(f.binFile("hidden/root.cbg"), "[options]\nkind=menu\n");
    bintest::writeFile(f.binFile("broken/root.cbg"), "[options]\nkind=nonsense\n");
    bintest::writeFile(f.binFile("noRoot/other.cbg"), "[options]\nkind=menu\n");
    bintest::writeFile(f.binFile("stray.cbg"), "[options]\nkind=menu\n");
    zarvo_test::LogCapture log;
    f.bin->init();
    TColorBinRootGroup* root = f.bin->root();
    std::vector<std::string> names;
    for (int i = 0; i < root->count(); ++i)
        names.push_back(root->folderAt(i)->name().toUtf8());
    // "hidden" is on the ignore list, "noRoot" has no root.cbg, and stray.cbg is a file, not a
    // folder, so none of them becomes a bin. "broken" stays because its root file exists, even
    // though the kind in it is unknown.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "broken", "zeta"}));
    // The file had no items section, so the folders found count as a change and the root is
    // written at shutdown.
    EXPECT_TRUE(root->modified());
    TBinGroupList* broken = root->findItem(TString("broken"), false)->child();
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->kind(), cbkMenu);
    EXPECT_TRUE(broken->modified());
    // The second argument of findItem() selects whether case is ignored.
    EXPECT_EQ(root->findItem(TString("BROKEN"), false), nullptr);
    EXPECT_NE(root->findItem(TString("BROKEN"), true), nullptr);
    f.bin->deinit();
    EXPECT_EQ(bintest::readFile(f.binFile("broken/root.cbg")),
              "[options]\r\nkind=menu\r\ncaption=\r\ndescription=\r\n");
    EXPECT_NE(bintest::readFile(f.binFile("sysRoot.cbg")).find("<ignore>\r\nhidden\r\n\r\n\r\n<items>\r\nAlpha\r\nbroken\r\nzeta\r\n"),
              std::string::npos)
        << bintest::readFile(f.binFile("sysRoot.cbg"));
    // The zeta group was loaded unchanged and keeps its file as it was.
    EXPECT_EQ(bintest::readFile(f.binFile("zeta/root.cbg")), "[options]\nkind=menu\ncaption=Z\n");
}

TEST(TColorBin, FavouritesAndHistoryRecordsAndTheirNotifications) {
    BinFixture f;
    f.bin->init();
    // The recorder is created after init(), so it holds just the messages caused by the steps
    // below.
    bintest::BinRecorder seen;
    f.edit->setWorkColor(f.colour(4));
    f.bin->addFavorite();
    f.bin->addFavorite();  // already there: nothing, nothing posted
    ASSERT_EQ(f.bin->favorites().count(), 1);
    f.edit->setWorkColor(f.colour(1));
    f.bin->removeFavorite();  // not a favourite: nothing posted
    f.edit->setWorkColor(f.colour(4));
    f.bin->removeFavorite();
    EXPECT_EQ(f.bin->favorites().count(), 0);

    for (int code : {1, 4, 1}) {
        // The clock advances before each use, so the stamp of the newest record can be told from
        // older ones.
        ++f.clock;
        f.bin->colorUsed(code);
    }
    // Using colour 1 again moves its record to the front and does not add a second one: 1, 4, 1
    // leaves 1, 4.
    EXPECT_EQ(history(*f.bin), (std::vector<int>{1, 4}));
    EXPECT_EQ(f.bin->history().at(0)->timeStamp, f.clock);
    EXPECT_EQ(f.bin->getHistoryColor(1), f.colour(4));
    EXPECT_EQ(f.bin->getHistoryColor(5), f.colour(0));
    // The entries read message, action and colour number. 41 is for favourites and 42 for the
    // history; action 2 adds and 3 removes. The repeated add and the removal of a colour that was
    // no favourite leave no entry, while reusing colour 1 is posted as an add.
    EXPECT_EQ(seen.seen, (std::vector<std::string>{"41:2:4", "41:3:4", "42:2:1", "42:2:4", "42:2:1"}));
}

TEST(TColorBin, ClearingAsksFirstAndNoChangesNothing) {
    BinFixture f(true);
    f.bin->init();
    EXPECT_FALSE(f.bin->clearHistory());  // empty: nothing asked
    EXPECT_TRUE(f.dialogs.asked.empty());
    f.bin->colorUsed(4);
    f.edit->setWorkColor(f.colour(1));
    f.bin->addFavorite();
    bintest::BinRecorder seen;
    f.dialogs.answer = qaNo;
    EXPECT_FALSE(f.bin->clearFavorites());
    EXPECT_FALSE(f.bin->clearHistory());
    EXPECT_EQ(f.bin->favorites().count(), 1);
    EXPECT_EQ(f.bin->history().count(), 1);
    EXPECT_TRUE(seen.seen.empty());
    // Two questions are recorded, so clearing the empty history at the start asked nothing.
    EXPECT_EQ(f.dialogs.asked,
              (std::vector<std::string>{"Confirm|Clear favorite colors?", "Confirm|Clear color usage history?"}));
    f.dialogs.answer = qaYes;
    EXPECT_TRUE(f.bin->clearFavorites());
    EXPECT_TRUE(f.bin->clearHistory());
    // Action 1 is a clear. It concerns no single colour, and the message carries 16 as its number.
    EXPECT_EQ(seen.seen, (std::vector<std::string>{"41:1:16", "42:1:16"}));
}

TEST(TColorBin, FavouriteAndHistoryFilesReadEveryLine) {
    BinFixture f;
    bintest::writeFile(f.cfgFile("colorBin.his"), "4:100\r\nabc:xyz\r\n0x2FF0000:5\r\n\r\n#10\r\n4:7\r\n");
    bintest::writeFile(f.cfgFile("colorBin.fav"), "15:3\n");
    f.bin->init();
    TColorUsageList& h = f.bin->history();
    // The blank line counts as a record, and the line end after "4:7" does not start a seventh.
    // The two records of colour 4 both stay, because reading does not merge duplicates.
    ASSERT_EQ(h.count(), 6);
    struct Want {
        int number, stamp;
    } want[] = {{4, 100}, {16, 0}, {0x2FF0000, 5}, {16, 0}, {16, 0}, {4, 7}};
    // Text that is not a number gives colour 16 and stamp 0, as "abc:xyz" and the blank line show,
    // so a bad line does not shift the ones after it.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(h.at(i)->colorNumber, want[i].number) << i;
        EXPECT_EQ(h.at(i)->timeStamp, want[i].stamp) << i;
    }
    EXPECT_EQ(f.bin->favorites().at(0)->colorNumber, 15);
    f.bin->deinit();
    // Numbers are written in decimal whatever form they were read in: 0x2FF0000 comes back as
    // 50266112.
    EXPECT_EQ(bintest::readFile(f.cfgFile("colorBin.his")),
              "4:100\r\n16:0\r\n50266112:5\r\n16:0\r\n16:0\r\n4:7\r\n");
}

TEST(TColorBin, SettingsAreClampedAfterReadingAndWriting) {
    BinFixture f;
    TIniFile cfg;
    TIniValueIO& g = cfg.getKeyGroup(TString("colorBin"))->store;
    g.setValue(TString("colorWheelSegCount"), TString("7"));
    g.setValue(TString("colorWheelTilt"), TString("81"));
    g.setValue(TString("useHotTracking"), TString("false"));
    // The second argument is true for reading. Values outside the range are moved to the nearest
    // limit and not rejected: 7 segments become 8 and a tilt of 81 becomes 80.
    f.bin->exchangeSettings(cfg, true, false);
    EXPECT_EQ(f.bin->colorWheelSegCount(), 8);
    EXPECT_EQ(f.bin->colorWheelTilt(), 80);
    EXPECT_FALSE(f.bin->useHotTracking());
    EXPECT_FALSE(f.bin->isHotTracking());
    g.setValue(TString("colorWheelSegCount"), TString("100"));
    g.setValue(TString("colorWheelTilt"), TString("5"));
    f.bin->exchangeSettings(cfg, true, false);
    EXPECT_EQ(f.bin->colorWheelSegCount(), 64);
    EXPECT_EQ(f.bin->colorWheelTilt(), 10);
    TIniFile out;
    f.bin->exchangeSettings(out, false, false);
    // The clamped 10 is written, not the 5 that was read.
    EXPECT_EQ(out.getKeyGroup(TString("colorBin"))->store.getValue(TString("colorWheelTilt"), TString()).toUtf8(), "10");
}

TEST(TColorBin, HistoryGroupsKeepTheirTimeFrameAndFavouritesTheirOrder) {
    BinFixture f;
    bintest::writeFile(f.binFile("sysRoot.cbg"), "[options]\nkind=sysRoot\n");
    bintest::writeFile(f.binFile("b/root.cbg"), "[options]\nkind=menu\n\n<items>\nweek\nfavs\nplain\n");
    bintest::writeFile(f.binFile("b/week.cbg"), "[options]\nkind=history\ntimeFrame=7\n");
    bintest::writeFile(f.binFile("b/favs.cbg"), "[options]\nkind=favorites\nsortOn=number\n");
    bintest::writeFile(f.binFile("b/plain.cbg"), "[options]\nkind=favorites\n");
    const int day = 86400;
    // The stamps are relative to the fixture's clock, which keeps the result independent of the
    // day the test runs.
    const int today = f.clock;
    bintest::writeFile(f.cfgFile("colorBin.his"),
                       "1:" + std::to_string(today - 6 * day) + "\n4:" + std::to_string(today - 7 * day) + "\n");
    f.bin->init();
    TBinGroupList* top = f.bin->root()->folderAt(0)->child();
    // The index is the line in the menu's items section: 0 is week, 1 is favs and 2 is plain.
    auto child = [top](int i) {
        return static_cast<TBinSortedGroupList*>(static_cast<TBinGroupLinkItem*>(top->itemAt(i))->child());
    };
    TBinSortedGroupList* week = child(0);
    // The group has to be brought up to date once before it is read. After that it follows changes
    // by itself, as the use of colour 4 below shows without another call.
    week->syncPending();
    ASSERT_EQ(week->count(), 1);  // seven whole days ago is out of the frame
    EXPECT_EQ(week->colorAt(0)->colorNumber(), 1);
    f.bin->colorUsed(4);  // used again: back in
    ASSERT_EQ(week->count(), 2);
    // Colour 4 is now the newest history record, yet it stands second here, so the group does not
    // simply copy the history's order.
    EXPECT_EQ(week->colorAt(1)->colorNumber(), 4);

    TBinSortedGroupList* favs = child(1);
    TBinSortedGroupList* plain = child(2);
    favs->syncPending();
    plain->syncPending();
    for (int code : {14, 1, 4}) {
        f.edit->setWorkColor(f.colour(code));
        f.bin->addFavorite();
    }
    auto numbers = [](TBinSortedGroupList* g) {
        std::vector<int> out;
        for (int i = 0; i < g->count(); ++i)
            out.push_back(g->colorAt(i)->colorNumber());
        return out;
    };
    // Both groups show the same favourites, added as 14, 1, 4. The one with sortOn=number sorts
    // them, the other keeps the order of adding.
    EXPECT_EQ(numbers(favs), (std::vector<int>{1, 4, 14}));
    EXPECT_EQ(numbers(plain), (std::vector<int>{14, 1, 4}));
    f.edit->setWorkColor(f.colour(1));
    f.bin->removeFavorite();
    EXPECT_EQ(numbers(favs), (std::vector<int>{4, 14}));
}

}  // namespace
