// The notifications the document posts about its files and subfiles, and the kind codes it
// posts them with. They reach the notification hub through TLDNotifier (TLDServices.h).
#pragma once

#include <vector>

#include "foundation/TAppNotification.h"

class TGeneratorBase;
class TLDFile;
class TLDSubFile;

// Kind 8: the subfile whose line flags changed.
struct TSubFileNotice {
    TLDSubFile* subFile = nullptr;
};
using TSubFileNotification = TPayloadNotification<TNotifyMessage::subFile, TSubFileNotice>;

// Kinds 17 to 27: LDraw files and subfiles.
struct TLDFileNotice {
    TLDFile* file = nullptr;
    const std::vector<TLDFile*>* files = nullptr;  // kind 25: the files being closed
    TLDSubFile* subFile = nullptr;
    TLDSubFile* secondSubFile = nullptr;           // kind 17
    int firstCode = 9;
    int secondCode = 16;                           // kind 27: the number of the changed option
};
using TLDFileNotification = TPayloadNotification<TNotifyMessage::ldFile, TLDFileNotice>;

// Kind 28: the generator whose content changed.
struct TGeneratorNotice {
    TGeneratorBase* generator = nullptr;
};
using TGeneratorNotification = TPayloadNotification<TNotifyMessage::generator, TGeneratorNotice>;
