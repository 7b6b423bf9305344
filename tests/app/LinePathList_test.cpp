// Containment of lines in a list of line paths: a line counts only at the end of a path.
#include "app/TLinePathList.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

TEST(LinePathList, ContainsAllLinesOnlyAtPathEnds) {
    // Stand-in line addresses: the list only compares pointers.
    char storage[4];
    auto line = [&](int i) { return reinterpret_cast<TLDLineBase*>(&storage[i]); };
    TLDLineBase* const a = line(0);
    TLDLineBase* const b = line(1);
    TLDLineBase* const c = line(2);

    auto makePath = [](std::initializer_list<TLDLineBase*> items) {
        TLinePath p;
        for (TLDLineBase* l : items)
            p.add(l);
        return p;
    };
    const TLinePath refToA = makePath({c, a});  // c is a reference on the way to a
    const TLinePath toB = makePath({b});
    const TLinePath empty;

    struct Case {
        const char* what;
        std::vector<const TLinePath*> paths;
        std::vector<TLDLineBase*> lines;
        bool contained;
    } cases[] = {
        {"no lines, no paths", {}, {}, true},
        {"no lines", {&refToA}, {}, true},
        {"lines, no paths", {}, {a}, false},
        {"every line ends a path", {&refToA, &toB}, {b, a}, true},
        {"a line inside a path only", {&refToA, &toB}, {c}, false},
        {"one line missing", {&refToA}, {a, b}, false},
        {"the same line twice", {&toB}, {b, b}, true},
        {"an empty path ends in a null line", {&empty}, {nullptr}, true},
        {"a null line needs an empty path", {&toB}, {nullptr}, false},
        {"a null path counts as empty", {nullptr}, {nullptr}, true},
    };
    for (const Case& k : cases) {
        TLinePathList list;
        for (const TLinePath* p : k.paths)
            list.add(p);
        TDynArray<TLDLineBase*> lines;
        for (TLDLineBase* l : k.lines)
            lines.add(l);
        EXPECT_EQ(list.containsAllLines(lines), k.contained) << k.what;
    }
}

TEST(LinePathList, DoesNotOwnItsPaths) {
    auto* path = new TLinePath;
    path->add(nullptr);
    {
        TLinePathList list;
        list.add(path);
    }
    EXPECT_EQ(path->count, 1);  // still alive and intact after the list went
    delete path;
}

}  // namespace
