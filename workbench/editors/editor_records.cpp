#include "workbench/editors/editor_records.h"

namespace vexa {

void storeSingleKey(ButtonRecord& record, std::uint8_t key) {
    record = ButtonRecord{};
    record.FunctionCode = static_cast<std::uint8_t>(FunctionCode::SINGLEKEY);
    record.Events[0].Key = key;
}

void storeMouseFunction(ButtonRecord& record, FunctionCode function) {
    record = ButtonRecord{};
    record.FunctionCode = static_cast<std::uint8_t>(function);
}

void storeMacro(ButtonRecord& record, const ButtonRecord& workingCopy) {
    record = workingCopy;
    record.FunctionCode = static_cast<std::uint8_t>(FunctionCode::MACRO);
}

} // namespace vexa
