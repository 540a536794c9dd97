#include "audio/AudioOperations.h"
#include "engine/OperationTable.h"
#include "html/DirectiveFindOperations.h"
#include "html/HtmlOperations.h"
#include "image/ImageOperations.h"

namespace tavrik {

const OperationTable& Operations() {
    // Built on first use, so nothing depends on the order of static initialisation.
    static const OperationTable table = [] {
        OperationTable t = OperationTable::WithAllRows();
        RegisterHtmlOperations(t);
        RegisterDirectiveFindOperations(t);
        RegisterImageOperations(t);
        RegisterAudioOperations(t);
        return t;
    }();
    return table;
}

}  // namespace tavrik
