// A line of one of the document's line classes whose text and change states a test can
// force: those states are the line class's own, set while it reads and changes its text.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "foundation/TString.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"

namespace zarvo_test {

template <class Line>
class ForcedLine : public Line {
public:
    using Line::Line;
    void force(TLDTextState textState) { this->textState = textState; }
    void force(TLDTextState textState, TLDChangeState changeState) {
        this->textState = textState;
        this->changeState = changeState;
    }
};

// The whole line read as the line parser reads it, into a forced line of class Line (which
// must be the class the parser picks for the text).
template <class Line>
std::unique_ptr<ForcedLine<Line>> readForced(TLDFile* file, TLDSubFile* subFile, const char* text) {
    TString rest;
    std::unique_ptr<TLDLineBase> parsed(parseLDLine(file, subFile, TString(text, true), rest));
    EXPECT_NE(dynamic_cast<Line*>(parsed.get()), nullptr) << "another line class reads " << text;
    auto line = std::make_unique<ForcedLine<Line>>(file, TString(text, true), subFile);
    line->setTexMapOnly(parsed->isTexMapOnly());
    line->parseLine(rest, nullptr);
    return line;
}

}  // namespace zarvo_test
