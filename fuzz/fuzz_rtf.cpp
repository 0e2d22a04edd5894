// The RTF reader behind the licence agreement window.
#include "FuzzSupport.h"
#include "account/RtfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::App();
    bool ok = false;
    const QList<RtfReader::Paragraph> paragraphs = RtfReader::Parse(Fuzz::Bytes(data, size), &ok);
    if (!ok)
        FUZZ_CHECK(paragraphs.isEmpty() || size >= 5);
    RtfReader::ToHtml(paragraphs);
    return 0;
}
