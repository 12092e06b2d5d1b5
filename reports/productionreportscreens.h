#pragma once

// Registers the production report screens (PME, Individual/Adesão and Auto/RE production) with the menu.
void registerProductionReportScreens();
