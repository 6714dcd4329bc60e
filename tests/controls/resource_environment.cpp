// Loads the embedded resource document before the tests run, so that the controls find their
// pictures by name.
#include <gtest/gtest.h>

#include <wx/xrc/xmlres.h>

#include "resources/application_resources.h"

namespace {
class ResourceEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        wxXmlResource::Get()->InitAllHandlers();
        InitXmlResource();
    }
};
const ::testing::Environment* const g_resources = ::testing::AddGlobalTestEnvironment(new ResourceEnvironment);
}  // namespace
