// A colour bin over a small colour table in a temporary bin and configuration folder, with a
// notification hub, an editing manager (the working colour) and a clock the test sets.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/TAppNotification.h"
#include "app/TEnvDialogLinks.h"
#include "app/TEnvironmentManager.h"
#include "app/TNotifyHub.h"
#include "bins/TBinNotifications.h"
#include "bins/TColorBin.h"
#include "edit/TEditManager.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDColorTable.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"
#include "support/TestSupport.h"

namespace bintest {

// The documents' library link, with the colours of one real colour table.
class ColorDocs : public zarvo_test::DocFixture {
public:
    // The code arrives as int because the document link uses int codes, while the table is keyed
    // by uint32_t.
    TLDrawColor* getColor(int code) override { return table.getColor(uint32_t(code), true); }
    TLDrawColor* getCurMainColor() override { return table.getCurMainColor(); }
    // No colour is reported as 16, LDraw's code for the main colour, so a caller gets a usable
    // code even for null.
    int colorCode(const TLDrawColor* color) override { return color ? int(color->code()) : 16; }
    TLDrawColor* registerMaterial(const TColorDefMetaLine& line, bool& registered, TLogSink* log) override {
        return table.registerMaterial(line, registered, log);
    }
    // Reads the "0 !COLOUR" lines of an LDraw text into the table.
    void define(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            // getline splits at the line feed alone, so text with CRLF endings leaves a carriage
            // return here. It is removed before the empty test so that a blank CRLF line is
            // skipped too.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                continue;
            TString rest;
            // Parsing takes two steps: parseLDLine picks the line type and leaves the unread
            // remainder in rest, which the new object then reads itself. The result is used at
            // once, so the text may hold only lines for which parseLDLine returns an object.
            std::unique_ptr<TLDLineBase> made(parseLDLine(nullptr, nullptr, TString(line, true), rest));
            made->parseLine(rest, nullptr);
        }
    }
    // BinFixture hands the bin a pointer to this table, so the table has to outlive the bin.
    TLDColorTable table{nullptr};
};

// Trans_Red is the one entry with an ALPHA value and Rubber_Black the one with a finish; its code
// 256 also lies beyond what a byte can hold.
inline const char* basicColours() {
    return "0 !COLOUR Black CODE 0 VALUE #1B2A34 EDGE #808080\n"
           "0 !COLOUR Blue CODE 1 VALUE #1E5AA8 EDGE #333333\n"
           "0 !COLOUR Red CODE 4 VALUE #B40000 EDGE #333333\n"
           "0 !COLOUR Yellow CODE 14 VALUE #FAC80A EDGE #333333\n"
           "0 !COLOUR White CODE 15 VALUE #F4F4F4 EDGE #333333\n"
           "0 !COLOUR Trans_Red CODE 36 VALUE #C91A09 EDGE #880000 ALPHA 128\n"
           "0 !COLOUR Rubber_Black CODE 256 VALUE #212121 EDGE #595959 RUBBER\n";
}

// No trailing separator is added, so a folder must be passed with its "/", as BinFixture does for
// "bins/" and "cfg/".
inline TString internal(const std::string& native) { return TString(zplat::fromNativePath(native), true); }

// The path must contain a "/", since the part before the last one is taken as the folder to
// create.
inline void writeFile(const std::string& path, const std::string& text) {
    const std::string folder = path.substr(0, path.rfind('/'));
    // Creates each parent in turn, outermost first. For "/t/cfg/a.txt" the folder is "/t/cfg", and
    // the loop makes "/t" at i = 2 and "/t/cfg" at i = 6. Starting at 1 keeps the leading "/" from
    // giving an empty name.
    for (size_t i = 1; i <= folder.size(); ++i)
        if (i == folder.size() || folder[i] == '/')
            zplat::makeDir(zplat::fromNativePath(folder.substr(0, i)));
    // The temporary stream is closed at the end of the statement, so the text can be read back on
    // the next line. Binary mode keeps line endings as given.
    std::ofstream(path, std::ios::binary) << text;
}

// A missing file and an empty one both give "", so a test that cares about the difference must
// check existence itself.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Scripted answers of the standard dialogs; every question and input is recorded.
class FakeDialogs : public TStdDialogs {
public:
    TQuestionAnswer runQuestionBox(const TString& caption, const TString& message, int) override {
        asked.push_back(caption.toUtf8() + "|" + message.toUtf8());
        return answer;
    }
    void runMessageBox(const TString& message, const TString&) override { messages.push_back(message.toUtf8()); }
    bool runOpenFileDlg(const TString&, const TString&, const TString&, TString&) override { return false; }
    bool runSaveFileDlg(const TString&, const TString&, TString&, TFileNameCheck&) override { return false; }
    bool runTextInputDlg(const TString& caption, const TString& message, TString& value) override {
        // Recorded before value is overwritten, so the third field is the text the dialog was
        // opened with. On refusal value keeps that text.
        asked.push_back(caption.toUtf8() + "|" + message.toUtf8() + "|" + value.toUtf8());
        if (!inputOk)
            return false;
        value = TString(input, true);
        return true;
    }
    bool runFolderDlg(const TString&, const TString&, TString&) override { return false; }

    // A test that sets no answer has its questions declined.
    TQuestionAnswer answer = qaNo;
    std::string input;
    bool inputOk = true;
    std::vector<std::string> asked;
    std::vector<std::string> messages;
};

struct BinFixture {
    // withEnv: a window manager (its action registry, dialogs and windows) exists too.
    explicit BinFixture(bool withEnv = false) {
        // The hub is in place before the managers and the bin are constructed, and the destructor
        // takes it away after they are gone, so a notification sent while they are built or torn
        // down still finds it.
        setNotifyHub(&hub);
        if (withEnv) {
            env = std::make_unique<TEnvironmentManager>();
            TEnvDialogLinks links;
            links.standard = &dialogs;
            links.hasMainWindow = true;
            env->setDialogLinks(links);
            setEnvironmentManager(env.get());
        }
        docs.define(basicColours());
        zplat::makeDir(zplat::fromNativePath(dir.file("bins")));
        zplat::makeDir(zplat::fromNativePath(dir.file("cfg")));
        edit = std::make_unique<TEditManager>();
        setEditManager(edit.get());
        setOpenSessions(edit.get());
        bin = std::make_unique<TColorBin>();
        setColorBin(bin.get());
        bin->setFolders(internal(dir.file("bins") + "/"), internal(dir.file("cfg") + "/"));
        bin->setColorTable(&docs.table);
        // The lambda reads the member at each call, so a test moves time by assigning to clock.
        bin->setClock([this] { return clock; });
    }
    // Tears down in reverse order of use: the bin, then the edit manager, then the environment,
    // whose global pointer is cleared before the object is destroyed.
    ~BinFixture() {
        bin.reset();
        edit.reset();
        if (env) {
            setEnvironmentManager(nullptr);
            env.reset();
        }
        setNotifyHub(nullptr);
    }
    std::string binFile(const std::string& name) const { return dir.file("bins/" + name); }
    std::string cfgFile(const std::string& name) const { return dir.file("cfg/" + name); }
    TLDrawColor* colour(int code) { return docs.table.getColor(uint32_t(code), true); }
    // -1 stands for no working colour, because 0 is a real code (Black).
    int workCode() const { return edit->workColor() ? int(edit->workColor()->code()) : -1; }

    TNotifyHub hub;
    FakeDialogs dialogs;
    std::unique_ptr<TEnvironmentManager> env;
    ColorDocs docs;
    zarvo_test::TempDir dir;
    std::unique_ptr<TEditManager> edit;
    std::unique_ptr<TColorBin> bin;
    // Start of day 20000 in seconds, 1,728,000,000. That fits a 32-bit int and leaves room to
    // advance about 4855 days.
    int clock = 20000 * 86400;
};

// Records the colour bin notifications: kind, operation and colour number.
class BinRecorder : public TNotifyClient {
public:
    BinRecorder() {
        for (TNotifyKind kind : {nkColorBinList, nkColorHistory, nkColorBinGroup, nkColorBinState})
            subscribe(kind);
    }
    void onNotify(TAppNotification* msg) override {
        auto* n = notificationCast<TColorBinNotification>(msg);
        if (!n)
            return;
        const TColorBinNotice& p = n->payload();
        // The colour comes from the record when the notice carries one and from colorCode
        // otherwise, so both forms of notice read alike as "kind:operation:colour".
        seen.push_back(std::to_string(msg->kind()) + ":" + std::to_string(p.operation) + ":" +
                       std::to_string(p.record ? p.record->colorNumber : p.colorCode));
    }
    std::vector<std::string> seen;
};

}  // namespace bintest
