// Small helpers shared by the meta line tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/TString.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDServices.h"

namespace metatest {

inline std::string u8(const TString& s) { return s.toUtf8(); }

// The text a line would be written with: stored unless changed, and rebuilt when forced.
inline std::string written(const TLDLineBase& line) {
    TString t;
    line.getText(t, true, false);
    return u8(t);
}
inline std::string rebuilt(const TLDLineBase& line) {
    TString t;
    line.buildLineText(t, true);
    return u8(t);
}
inline std::string description(const TLDLineBase& line) {
    TString t;
    line.getDescription(t);
    return u8(t);
}

// Makes a line of class T from a whole line and parses the rest the line parser hands over.
template <class T, class... Extra>
std::unique_ptr<T> read(const char* line, const char* rest, Extra... extra) {
    auto meta = std::make_unique<T>(nullptr, TString(line, true), nullptr, extra...);
    meta->parseLine(TString(rest, true), nullptr);
    return meta;
}

// Reads a whole line through the line parser, as a file load does, logging into log.
inline std::unique_ptr<TLDLineBase> parse(const char* line, TLogSink* log) {
    TString rest;
    std::unique_ptr<TLDLineBase> made(parseLDLine(nullptr, nullptr, TString(line, true), rest));
    made->parseLine(rest, log);
    return made;
}

// Records the styled runs of the source window; "advance" runs stand for blanks.
class RunRecorder : public TTextRunWriter {
public:
    explicit RunRecorder(int maxRuns = 1000) : maxRuns_(maxRuns) {}
    bool addRun(const TString& text, const char* style) override {
        if (textRuns_ >= maxRuns_)
            return false;
        runs.push_back({u8(text), style});
        return ++textRuns_ < maxRuns_;
    }
    bool advance(int n) override {
        runs.push_back({std::string(size_t(n), ' '), "advance"});
        return true;
    }
    std::string text() const {
        std::string out;
        for (const auto& r : runs)
            out += r.text;
        return out;
    }
    std::string styleOf(const std::string& text) const {
        for (const auto& r : runs)
            if (r.text == text)
                return r.style;
        return std::string();
    }

    struct Run {
        std::string text;
        std::string style;
    };
    std::vector<Run> runs;

private:
    int maxRuns_;  // text runs that fit
    int textRuns_ = 0;
};

// Records the dialogs the lines ask the shell for.
class FakeUi : public TLDDocUi {
public:
    FakeUi() { ldservices::setUi(this); }
    ~FakeUi() override { ldservices::setUi(nullptr); }
    void showMessage(const TString& text, const TString& caption) override {
        (void)caption;
        messages.push_back(u8(text));
    }
    bool runLineDialog(const std::string& dialog, TLDLineBase* line, TEditManagerSession* session,
                       const TString& caption) override {
        (void)line; (void)session;
        dialogs.push_back(dialog + " " + u8(caption));
        return answer;
    }
    bool answer = true;
    std::vector<std::string> messages;
    std::vector<std::string> dialogs;
};

}  // namespace metatest
