/*
 * The document's Serialize neither reads from nor writes to the archive.
 */
#include "CTrayletDoc.h"

namespace traylet {

void CTrayletDoc::Serialize(CArchive&) {}

}  // namespace traylet
