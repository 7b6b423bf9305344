#include "ldraw/model/TLDFileList.h"

#include <algorithm>
#include <vector>

#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// Appends file to out after the files of the list it references (depth first, in the order
// the references are met); a file already placed or on the way down is skipped.
void place(TLDFile* file, const TDynList<TLDFile*>& list, std::vector<TLDFile*>& out,
           std::vector<TLDFile*>& onTheWay) {
    if (std::find(out.begin(), out.end(), file) != out.end() ||
        std::find(onTheWay.begin(), onTheWay.end(), file) != onTheWay.end())
        return;
    onTheWay.push_back(file);
    std::vector<TLDFile*> referenced;
    for (const TLDSubFile* s : file->subFiles())
        s->collectRefFiles(referenced);
    for (TLDFile* g : referenced)
        if (g != file && list.indexOf(g) >= 0)
            place(g, list, out, onTheWay);
    onTheWay.pop_back();
    out.push_back(file);
}

}  // namespace

void TLDFileList::keepChanged() {
    int kept = 0;
    for (int i = 0; i < files.count; ++i) {
        TLDFile* f = files[i];
        if (f && (f->mainChanged() || f->shadowChanged()))
            files[kept++] = f;
    }
    files.count = kept;
}

void TLDFileList::orderByDependency() {
    std::vector<TLDFile*> ordered;
    std::vector<TLDFile*> onTheWay;
    for (TLDFile* f : files)
        if (f)
            place(f, files, ordered, onTheWay);
    files.clear();
    for (TLDFile* f : ordered)
        files.add(f);
}
