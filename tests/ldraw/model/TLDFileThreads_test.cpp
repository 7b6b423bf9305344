// Documents read and queried from several threads at once, as the library manager's loading
// pool will do: each thread reads its own files while settings are published, and several
// threads read one loaded document. Every thread must answer what one thread alone answers;
// the thread sanitizer build runs these tests (names with "Thread") to find data races.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FileTestSupport.h"
#include "ldraw/model/TLDHeaderInfo.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDStepList.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int kThreads = 4;

// References bind within the referencing document, else to one missing placeholder per
// name, shared by every thread; safe from any thread, as the library manager's link must be.
class SharedLibrary : public TLDLibraryLink {
public:
    SharedLibrary() { ldservices::setLibrary(this); }
    ~SharedLibrary() override { ldservices::setLibrary(nullptr); }

    TLDLocationInfo locationInfo(TDirListCache*) override { return {}; }
    TLDSubFile* getSubFile(const TString& name, const TString&, TLDSubFile* referencing, TString& found,
                           bool allowMissing, bool) override {
        TString wanted = name;
        if (referencing && referencing->file()) {
            if (TLDSubFile* own = referencing->file()->findSubFile(wanted)) {
                found = wanted;
                return own;
            }
        }
        if (!allowMissing)
            return nullptr;
        TString key = name;
        key.setCase(-1);
        std::lock_guard<std::mutex> lock(mutex_);
        std::unique_ptr<TLDFile>& placeholder = missing_[key.toUtf8()];
        if (!placeholder)
            placeholder = std::make_unique<TLDFile>(name, dkModel);
        found = name;
        return placeholder->mainSubFile();
    }
    TLDrawColor* getColor(int code) override {
        return code == 16 ? nullptr : reinterpret_cast<TLDrawColor*>(&colors_[code & 0x1FF]);
    }
    TLDrawColor* getCurMainColor() override { return reinterpret_cast<TLDrawColor*>(&colors_[16]); }
    int colorCode(const TLDrawColor* c) override { return c ? int(reinterpret_cast<const char*>(c) - colors_) : 16; }
    void markSubFileChanged(TLDSubFile*) override {}
    void collectDependents(TLDSubFile*, std::vector<TLDSubFile*>&) override {}
    void updateFileWatch(TLDFile*, bool) override {}

private:
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<TLDFile>> missing_;
    char colors_[512] = {};
};

// Runs body(i) on kThreads threads that start together once all of them exist.
void runTogether(const std::function<void(int)>& body) {
    std::mutex mutex;
    std::condition_variable started;
    int waiting = kThreads;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i]() {
            {
                std::unique_lock<std::mutex> lock(mutex);
                if (--waiting == 0)
                    started.notify_all();
                else
                    started.wait(lock, [&]() { return waiting == 0; });
            }
            body(i);
        });
    }
    for (std::thread& t : threads)
        t.join();
}

// Publishes a settings snapshot; only the clipboard decimals differ, which no file text uses.
void publishSettings(int variant) {
    auto settings = std::make_shared<TLDDocSettings>();
    settings->numbers.clipBoardDecCnt = 8 + variant % 2;
    ldservices::setDocSettings(settings);
}

std::string describeLine(const TLDSubFile* s, const TLDLineBase* line) {
    std::string out = filetest::text(line);
    TString regenerated;
    line->getText(regenerated, true, true);
    TString description;
    line->getDescription(description);
    out += " | " + regenerated.toUtf8() + " | " + description.toUtf8();
    out += " | n" + std::to_string(s->numberOf(line)) + " k" + std::to_string(s->kindIndexOf(line)) + " s" +
           std::to_string(s->stepList().stepOfLine(line->getIndex())) + (line->canDelete() ? "" : " kept");
    if (const TLDSubFile* target = line->getRefSubFile())
        out += " -> " + target->subFileName().toUtf8() + " " + std::to_string(target->loadState());
    return out;
}

// Everything a reader may ask of a loaded document, through const access only.
std::string describe(const TLDFile& file) {
    std::string out = file.name().toUtf8() + (file.loadOk() ? "" : " (failed)") + "\n";
    for (const TLDSubFile* s : file.subFiles()) {
        out += "subfile " + s->subFileName().toUtf8() + " state " + std::to_string(s->loadState()) + " lines " +
               std::to_string(s->lineCount()) + " header end " + std::to_string(s->getHeaderEnd()) + " part " +
               std::to_string(s->isPartType()) + std::to_string(s->isEditable()) + std::to_string(s->isMoved()) +
               " decimals " + std::to_string(s->getDecimals(true)) + "\n";
        out += "slots";
        for (int slot = 0; slot < hsCount; ++slot) {
            const TLDLineBase* line = s->headerInfo().getLine(slot);
            out += " " + std::to_string(line ? line->getIndex() : -1);
        }
        std::vector<TLDLineBase*> header;
        s->headerInfo().collectHeaderLines(header, true);
        const TLDLineBase* anchor = s->headerInfo().getAnchor(hsHints);
        out += " header " + std::to_string(header.size()) + " anchor " +
               std::to_string(anchor ? anchor->getIndex() : -1) + "\n";
        const TLDStepList& steps = s->stepList();
        out += "steps " + std::to_string(steps.count());
        for (int step = 1; step <= steps.count() + 1; ++step) {
            TMatrix rotation;
            steps.rotationBefore(step, rotation, step % 2 == 0);
            out += " " + std::to_string(steps.stepStartIndex(step)) + ".." + std::to_string(steps.stepEndIndex(step)) +
                   " " + TString(rotation, true, true, 3, true, true, false).toUtf8();
        }
        out += "\n";
        for (int i = 0; i < s->lineCount(); ++i)
            out += describeLine(s, s->lineAt(i)) + "\n";
        TLDSubFile* single = nullptr;
        TMatrix matrix;
        out += "single ref " + std::to_string(s->getSingleRef(single, matrix)) + " first ref " +
               std::to_string(s->findRef(1) ? s->findRef(1)->getIndex() : -1) + "\n";
    }
    return out;
}

struct Document {
    std::string path;  // native
    std::string answer;
    std::string headerAnswer;  // of the file read for its header only
};

std::unique_ptr<TLDFile> read(const std::string& path, bool headerOnly = false) {
    auto file = std::make_unique<TLDFile>(filetest::internal(path), TString(), lkPlain, dkUnknown, false, headerOnly);
    file->load();
    file->markChanged();  // the hand-over: the owner completes the load
    return file;
}

const char* const fixtures[][2] = {
    {"doc.mpd",
     "0 FILE main.ldr\n0 Main model\n0 Name: main.ldr\n0 Author: Some One\n0 STEP\n"
     "1 4 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n0 ROTSTEP 0 90 0 ADD\n1 16 10 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
     "1 24 0 0 0 0 0 0 0 0 0 0 0 0 s/3002.dat\n0 STEP\n0 ROTSTEP END\n"
     "0 FILE sub.ldr\n0 Sub model\n1 1 0 0 0 1 0 0 0 1 0 0 0 1 3003.dat\n0 NOFILE\n"},
    {"3001.dat",
     "0 Brick  2 x  4\n0 Name: 3001.dat\n0 Author: A. Builder [abuilder]\n0 !LDRAW_ORG Part UPDATE 2004-03\n"
     "0 BFC CERTIFY CCW\n0 !HISTORY 2002-01-01 [PTadmin] one\n\n3 16 0 0 0 1 0 0 0 1 0\n"
     "4 16 0 0 0 1 0 0 1 1 0 0 1 0\n2 24 0 0 0 1 1 1\n5 24 0 0 0 1 0 0 0 1 0 0 0 1\n"
     "3 16 0 0 0 0 0 0 1 1 1\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 s\\3001s01.dat\n0 !ZARVO SNAP_CLEAR\n"},
    {"odd.ldr", "0 // only a remark\n7 garbage line\n0 !UNKNOWN meta\n1 16 0 0 0\n0 STEP\n\n"},
};

// The fixtures written to dir, then the real models when the data is there (all but the
// largest two, which take long under the thread sanitizer and add nothing new).
std::vector<Document> documents(const zarvo_test::TempDir& dir) {
    std::vector<Document> out;
    for (const auto& f : fixtures) {
        zarvo_test::writeBytes(dir.file(f[0]), f[1]);
        out.push_back({dir.file(f[0]), std::string(), std::string()});
    }
    const std::string data = zarvo_test::ldrawDataDir();
    std::vector<std::string> models;
    if (!data.empty()) {
        for (const auto& entry : fs::directory_iterator(fs::path(data) / "models"))
            if (entry.is_regular_file() && entry.file_size() < 200000)
                models.push_back(entry.path().string());
    }
    std::sort(models.begin(), models.end());
    for (const std::string& m : models)
        out.push_back({m, std::string(), std::string()});
    return out;
}

}  // namespace

TEST(TLDFileThreads, ConcurrentLoadsAnswerAsOneThreadAlone) {
    zarvo_test::TempDir dir;
    std::vector<Document> docs = documents(dir);
    SharedLibrary library;
    zarvo_test::LogCapture log;

    std::vector<std::string> alone;
    for (Document& d : docs) {
        d.answer = describe(*read(d.path));
        d.headerAnswer = describe(*read(d.path, true));
        ASSERT_NE(d.answer.find("subfile"), std::string::npos) << d.path;
    }
    alone = log.messages();
    log.clear();

    // Each thread reads every document in its own order, in full and for its header, and
    // publishes settings in between.
    std::vector<std::vector<std::string>> answers(kThreads, std::vector<std::string>(docs.size()));
    std::vector<std::vector<std::string>> headerAnswers = answers;
    std::vector<int> badSnapshots(kThreads, 0);
    runTogether([&](int t) {
        for (size_t k = 0; k < docs.size(); ++k) {
            const size_t d = (k + size_t(t)) % docs.size();
            publishSettings(t + int(k));
            std::unique_ptr<TLDFile> file = read(docs[d].path);
            const TLDNumberSettings& numbers = file->docSettings().numbers;
            if (numbers.modelFileDecCnt != 3 || numbers.clipBoardDecCnt < 8 || numbers.clipBoardDecCnt > 9)
                ++badSnapshots[size_t(t)];
            answers[size_t(t)][d] = describe(*file);
            headerAnswers[size_t(t)][d] = describe(*read(docs[d].path, true));
        }
    });
    ldservices::setDocSettings(nullptr);

    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(badSnapshots[size_t(t)], 0) << "thread " << t;
        for (size_t d = 0; d < docs.size(); ++d) {
            EXPECT_EQ(answers[size_t(t)][d], docs[d].answer) << "thread " << t << ", " << docs[d].path;
            EXPECT_EQ(headerAnswers[size_t(t)][d], docs[d].headerAnswer) << "thread " << t << ", " << docs[d].path;
        }
    }
    // Every thread logged what the lone reader logged, nothing lost or torn.
    std::vector<std::string> expected;
    for (int t = 0; t < kThreads; ++t)
        expected.insert(expected.end(), alone.begin(), alone.end());
    std::vector<std::string> got = log.messages();
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
}

TEST(TLDFileThreads, ConcurrentConstReadsOfTheSameDocuments) {
    zarvo_test::TempDir dir;
    std::vector<Document> docs = documents(dir);
    SharedLibrary library;
    // The lone answers come from copies of their own, so that the threads are the first
    // readers of the shared documents.
    std::vector<std::string> alone;
    std::vector<std::unique_ptr<TLDFile>> files;
    for (const Document& d : docs) {
        alone.push_back(describe(*read(d.path)));
        files.push_back(read(d.path));
    }

    std::vector<std::vector<std::string>> answers(kThreads);
    runTogether([&](int t) {
        for (const auto& f : files)
            answers[size_t(t)].push_back(describe(*f));
    });
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(answers[size_t(t)], alone) << "thread " << t;
}
