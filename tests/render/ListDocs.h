// Documents for the render list and pick tests: real colour objects (36 transparent, every other
// code opaque) and parts whose render data is a small fake mesh.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "ldraw/library/TLDrawColor.h"
#include "ldraw/meta/TSnapInfo.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileRenderPrep.h"

namespace rendertest {

// Documents with real colour objects: 36 is a transparent colour, every other code opaque.
class ListDocs : public zarvo_test::DocFixture {
public:
    TLDrawColor* getColor(int code) override {
        auto& c = colors_[code];
        if (!c) {
            c = std::make_unique<TLDrawColor>();
            if (code == 36) {
                TLDrawColor base;
                base.setCode(4);
                c->makeAutoTrans(36, base);
            } else {
                c->setCode(uint32_t(code));
            }
        }
        return c.get();
    }
    TLDrawColor* getCurMainColor() override { return getColor(7); }
    int colorCode(const TLDrawColor* color) override { return color ? int(color->code()) : 16; }

    // The subfiles whose content reaches the subfile through references, as the library
    // answers it.
    void collectDependents(TLDSubFile* subFile, std::vector<TLDSubFile*>& dependents) override {
        std::vector<TLDSubFile*> found{subFile};
        for (size_t next = 0; next < found.size(); ++next)
            for (const auto& f : files)
                for (TLDSubFile* s : f->subFiles())
                    for (int i = 0; i < s->lineCount(); ++i)
                        if (s->lineAt(i)->getRefSubFile() == found[next] &&
                            std::find(found.begin(), found.end(), s) == found.end())
                            found.push_back(s);
        for (size_t i = 1; i < found.size(); ++i)
            dependents.push_back(found[i]);
    }

    // A part file whose render data is a fake mesh: one triangle in faceCode (16: none of its
    // own) and one edge line, spanning -1..1 on every axis. content: the part's lines (the mesh
    // stays the fake one).
    TLDSubFile* part(const std::string& name, int faceCode,
                     const std::string& content = "3 16 -1 -1 -1 1 -1 -1 1 1 1\n") {
        TLDFile* f = load("\\lib\\parts\\" + name, "0 fake part\n" + content, {1, true});
        TLDSubFile* s = f->mainSubFile();
        s->setLevel(2, true);
        s->settleLoadState();
        TRenderMeshSettings settings;
        auto mesh = std::make_unique<TRenderMesh>(s, true, true, settings);
        mesh->beginDirect(3, 2, 1, 0, 1, 0, false, nullptr);
        const int a = mesh->addVertex(TVec3(-1, -1, -1), TVec3(0, 0, 1));
        const int b = mesh->addVertex(TVec3(1, -1, -1), TVec3(0, 0, 1));
        const int c = mesh->addVertex(TVec3(1, 1, 1), TVec3(0, 0, 1));
        TLDrawColorRef face(faceCode);
        if (faceCode != 16)
            face.color = getColor(faceCode);
        mesh->addTriangleIdx(a, b, c, face);
        const int p = mesh->addLineVertex(TVec3(-1, -1, -1), true);
        const int q = mesh->addLineVertex(TVec3(1, 1, 1), true);
        mesh->addLineIdx(p, q, TLDrawColorRef(24), true);
        EXPECT_TRUE(mesh->finishDirect());
        arrive(s, std::move(mesh));
        return s;
    }

    // What the library does when a preparation result is taken in.
    static void arrive(TLDSubFile* s, std::unique_ptr<TRenderMesh> mesh) {
        s->startPrep();
        auto data = std::make_unique<TSubFileRenderData>();
        data->mesh = std::move(mesh);
        data->snapInfos = collectSnapInfos(s, nullptr);
        s->setRenderData(std::move(data));
        s->setPrepResult(true);
        TLDChange change;
        change.kind = ckResultTaken;
        change.file = s->file();
        change.subFile = s;
        ldservices::tellRender(change);
    }

private:
    std::map<int, std::unique_ptr<TLDrawColor>> colors_;
};

inline std::string ref(int color, double x, const std::string& name, double z = 0) {
    return "1 " + std::to_string(color) + " " + std::to_string(x) + " 0 " + std::to_string(z) +
           " 1 0 0 0 1 0 0 0 1 " + name + "\n";
}

}  // namespace rendertest
