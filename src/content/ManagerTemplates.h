#pragma once
// Registers one template per manager class; the main scene's manager lists name them.
void RegisterManagerTemplates();
