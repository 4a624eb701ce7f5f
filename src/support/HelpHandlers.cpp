// The main window's Help menu, forwarded to the support subsystem.
#include "app/Common.h"
#include "app/Lumacet_Main.h"
#include "support/About_Lumacet.h"
#include "support/SupportMail.h"
#include "support/UpdateCheck.h"

void TfrmLumacet_Main::mnuTamselsHomePageClick() { OpenHomePage(); }

void TfrmLumacet_Main::mnuEmailTamselSupportClick() { SendSupportMail(AppVersion); }

void TfrmLumacet_Main::mnuCheckforUpdatesClick() { UpdateCheck().Run(mnuCheckforUpdates); }

void TfrmLumacet_Main::mnuAboutClick() { ShowAboutBox(this); }
