// The session's document-info table and its content level.
#include <array>

#include "edit/TEditManagerSession.h"
#include "edit/TSessionInfoSource.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDDocKind.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// A function-local static is built on first use, so a maker can be registered during static
// initialisation, whatever the order of the source files.
std::array<TInfoSourceMaker, 4>& makers() {
    static std::array<TInfoSourceMaker, 4> all;
    return all;
}

}  // namespace

void setInfoSourceMaker(int contentLevel, TInfoSourceMaker maker) {
    // A level outside the table is ignored; a second maker for the same level replaces the first.
    if (contentLevel >= clModel && contentLevel <= clSpringPart)
        makers()[size_t(contentLevel)] = std::move(maker);
}

int TEditManagerSession::contentLevel() const {
    if (!subFile_)
        return clUnknown;
    // What the session was opened as, else what its generator makes, else the content.
    const TLDDocKind session = subFile_->getSessionDocKind();
    if (session != dkUnknown)
        return session;
    if (const TGeneratorBase* generator = subFile_->generator()) {
        const TLDDocKind made = generator->getDocKind();
        // Only these two kinds decide the level; with another generator the content does.
        if (made == dkPath || made == dkSpring)
            return made;
    }
    return subFile_->isPartLevel() ? clPart : clModel;
}

void TEditManagerSession::createInfoSource(std::unique_ptr<TSessionInfoSource>& out) {
    const int level = contentLevel();
    // Parts get no source here even if a maker is registered for them, and the range test keeps
    // the index inside the table. On this return out stays as it was, as it does for a level
    // without a maker.
    if (level == clPart || level < clModel || level > clSpringPart)
        return;
    if (const TInfoSourceMaker& make = makers()[size_t(level)])
        out = make(*this);
}
