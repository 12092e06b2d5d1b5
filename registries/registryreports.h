#pragma once
// Registers the reports of the registries (the client sheet, the employee's loan statement and
// resignation notice) with the report runner.
void registerRegistryReports();
