/*
 * Takes and gives back the counted handle references of the MREX wrapper objects. keep_elf and
 * make_mrex_function take them. copy gives a new range references of its own, so either range can
 * be destroyed first. Each destructor returns its object's references through release.
 */
#include "symbols/MrexObjects.h"

#include "symbols/MrexRelocation.h"

namespace ryn {
namespace internal {

namespace {
// Zeroing after the release means a second release of the same field does nothing.
void release(QmvHandle& handle)
{
    if (handle != 0) release_handle(handle_registry(), handle, true);
    handle = 0;
}
}  // namespace

InternalMrexSymEntry::~InternalMrexSymEntry()
{
    release(reader);
    release(symEntry);
}

std::int32_t InternalMrexSymEntry::keep_elf(QmvHandle readerHandle, QmvHandle entryHandle)
{
    HandleRegistry& registry = handle_registry();
    if (!addref_handle(registry, readerHandle)) return QMV_E_INVALIDARG;
    // Giving back the reader's reference keeps a failed call from leaving that reference counted.
    if (!addref_handle(registry, entryHandle)) {
        release_handle(registry, readerHandle, true);
        return QMV_E_INVALIDARG;
    }
    reader = readerHandle;
    symEntry = entryHandle;
    return QMV_S_OK;
}

std::unique_ptr<InternalMrexSymEntry> InternalMrexSymEntry::copy() const
{
    auto other = std::make_unique<InternalMrexSymEntry>(owner);
    // The cached code bytes are not copied, so the copy reads them again on its first decode.
    if (other->keep_elf(reader, symEntry) != QMV_S_OK) return nullptr;
    other->loadAddress = loadAddress;
    other->linkAddress = linkAddress;
    other->size = size;
    other->flags = flags;
    other->bytesPerAddress = bytesPerAddress;
    other->alignmentUnit = alignmentUnit;
    if (options) other->options = std::make_unique<MrexOptionRecord>(*options);
    other->id = id;
    other->machine = machine;
    other->type = type;
    other->elfClass = elfClass;
    other->dataEncoding = dataEncoding;
    return other;
}

InternalMrexSourceEntry::~InternalMrexSourceEntry()
{
    release(source);
}

InternalMrexSymbolEntry::~InternalMrexSymbolEntry()
{
    release(symbol);
}

InternalMrexFunction::~InternalMrexFunction()
{
    release(function);
    release(range);
}

std::unique_ptr<InternalMrexFunction> make_mrex_function(QmvHandle rangeCopy, const InternalMrexSymEntry& range,
                                                         QmvHandle elfFunction)
{
    std::uint64_t address = 0;
    if (QmvGetElfFunctionAddress(elfFunction, &address) != QMV_S_OK) return nullptr;
    HandleRegistry& registry = handle_registry();
    if (!addref_handle(registry, elfFunction)) return nullptr;
    auto f = std::make_unique<InternalMrexFunction>();
    // This is set before the range reference is taken, so if that fails, f's destructor gives this
    // reference back.
    f->function = elfFunction;
    if (!addref_handle(registry, rangeCopy)) return nullptr;
    f->range = rangeCopy;
    // Moves the function's link address by the range's load offset: link 0x1000, load 0x8000 and
    // function 0x1040 give 0x8040.
    f->loadAddress = address + (range.loadAddress - range.linkAddress);
    return f;
}

}  // namespace internal
}  // namespace ryn
