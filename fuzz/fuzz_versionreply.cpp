// Feeds arbitrary bytes to the version check as the server's reply: no read
// may leave the reply, and a newer version is offered only when its
// simplified text sorts after the program's own caption.

#include "replyinput.h"
#include "versioncheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = replyInput(data, size);
    const QString mine = VersionCheck::ownCaption();

    const std::optional<QString> theirs = VersionCheck::newerVersion(mine, text);
    check(theirs.has_value() == (mine < text.simplified()), "an offer against the order");
    if (theirs) {
        check(*theirs == text.simplified(), "an offer of other text than the reply's");
        check(
            VersionCheck::offerText(*theirs).contains(*theirs), "an offer that hides its version");
    }
    return 0;
}
