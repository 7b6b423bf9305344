/*
 * Maps content types to page makers; an empty maker removes its entry, so one that is found can be
 * called.
 */
#include "ldraw/model/TGenPropsPage.h"

#include <map>

namespace {

std::map<int, TGenPropsPageMaker>& makers() {
    // Built on first use, so makers can be installed during start-up in whatever order.
    static std::map<int, TGenPropsPageMaker> table;
    return table;
}

}  // namespace

void setGenPropsPageMaker(int contentType, TGenPropsPageMaker maker) {
    if (maker)
        makers()[contentType] = std::move(maker);
    else
        makers().erase(contentType);
}

std::unique_ptr<TGenPropsPage> makeGenPropsPage(int contentType, TGeneratorBase* generator) {
    auto it = makers().find(contentType);
    return it == makers().end() ? nullptr : it->second(generator);
}
