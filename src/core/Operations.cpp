#include "Operations.h"

#include "audio/AudioOperations.h"
#include "html/HtmlOperations.h"
#include "image/ImageOperations.h"
#include "renaming/RenamingOperations.h"

namespace tavrik {

const OperationTable& Operations() {
    // Built on first use, so nothing depends on the order of static initialisation. The order
    // of the calls is the toolbar order within each mode.
    static const OperationTable table = [] {
        OperationTable t;
        RegisterHtmlOperations(t);
        RegisterImageOperations(t);
        RegisterSwopOperation(t);
        RegisterAudioOperations(t);
        RegisterRenamingOperations(t);
        return t;
    }();
    return table;
}

}  // namespace tavrik
