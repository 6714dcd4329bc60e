/*
 * Supplies default bodies for overridable hooks; ProcessFrame needs AIFaceMasker's full type,
 * which the header only forward-declares.
 */
#include "app/player_host.h"

#include "detector/face_masker.h"

bool PlayerHost::ProcessFrame(AIFaceMasker& masker, const cv::Mat& frame) { return masker.Process(frame); }

void PlayerHost::ReportDetectionFailure(const wxString&) {}

int PlayerHost::GetTrackingBaseFrame() { return 0; }
