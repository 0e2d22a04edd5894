// The RTF reader behind the licence agreement window.
#include "FuzzSupport.h"
#include "account/RtfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::App();
    const Outcome<QList<RtfReader::Paragraph>> paragraphs =
        RtfReader::Parse(Fuzz::Bytes(data, size));
    if (paragraphs)
        RtfReader::ToHtml(paragraphs.Value());
    return 0;
}
