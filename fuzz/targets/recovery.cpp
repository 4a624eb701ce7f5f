// The recovery record, as read back from the user's state folder after a crash.
// A record is refused with a message that says so, or read whole; one read whole
// is stored again as the same bytes its reading gives back.
#include "FuzzCheck.h"

#include "platform/LumacetError.h"
#include "recovery/RecoveryRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    recovery::Record record;
    try {
        record = recovery::FromJson(bytes);
    } catch (const LumacetError& e) {
        FUZZ_CHECK(e.message().startsWith(QStringLiteral("The recovery record cannot be used")),
                   "a refusal says the record cannot be used");
        return 0;
    }
    FUZZ_CHECK(record.items.size() <= size_t(recovery::MaxObjects), "no more objects than the limit");
    FUZZ_CHECK(record.steps.size() <= size_t(recovery::MaxSteps), "no more steps than the limit");
    for (const auto& item : record.items)
        FUZZ_CHECK(item.object && item.location.width() >= 0 && item.location.height() >= 0,
                   "every object is there with a rectangle");
    const QByteArray stored = recovery::ToJson(record);
    FUZZ_CHECK(recovery::ToJson(recovery::FromJson(stored)) == stored, "a record read whole is stored alike");
    return 0;
}
