// A document source for editing tests: a path opens the text registered for it, loaded through
// the test's document fixture (ListDocs or DocFixture); other paths open nothing.
#pragma once

#include <map>
#include <string>

#include "edit/TEditManager.h"

namespace zarvo_test {

template <class Docs>
class TextDocSource : public TEditDocSource {
public:
    explicit TextDocSource(Docs& docs) : docs_(docs) {}
    TLDSubFile* findLoadedSubFile(const TString&) override { return nullptr; }
    TLDSubFile* openDocument(const TString& path) override {
        auto it = texts.find(path.toUtf8());
        return it == texts.end() ? nullptr : docs_.load(it->first, it->second)->mainSubFile();
    }
    void waitPrepIdle() override {}
    std::map<std::string, std::string> texts;

private:
    Docs& docs_;
};

}  // namespace zarvo_test
