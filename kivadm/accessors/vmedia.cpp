// Remote file share settings: fields of the 1028-byte file share group.
#include "accessors/vmedia.h"

#include "accessors/groups.h"

namespace {

// Binds the remote file share settings to one group through field entries and generated accessors;
// the password gets a setter but no getter.
constexpr const AccGroup& kShare = accVMediaSharingGroup;

constexpr AccField kEnabled = accFlag(kShare, 0, 0x01).rule(ACC_FLAG_ONE_IS_ON).textLimit(2);
constexpr AccField kUserName = accText(kShare, 2, 1, 255, 0x04, ACCESSOR_BAD_ARGUMENT, 2);
constexpr AccField kPassword = accText(kShare, 258, 1, 255, 0x08, ACCESSOR_BAD_ARGUMENT, 2);
// The sizes fill the group exactly: 2 + 1 + 255 = 258, 258 + 1 + 255 = 514, and 514 + 2 + 512 =
// 1028.
constexpr AccField kShareName = accText(kShare, 514, 2, 512, 0x10, ACCESSOR_BAD_ARGUMENT, 2);

}  // namespace

ACC_GETTER(VMediaSharingGetEnable, kEnabled)
ACC_SETTER(VMediaSharingSetEnable, kEnabled)
ACC_GETTER(VMediaSharingGetUserName, kUserName)
ACC_SETTER(VMediaSharingSetUserName, kUserName)
ACC_SETTER(VMediaSharingSetPassword, kPassword)
ACC_GETTER(VMediaSharingGetShareName, kShareName)
ACC_SETTER(VMediaSharingSetShareName, kShareName)
