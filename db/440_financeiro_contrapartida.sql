-- A transfer between two accounts is two ledger rows; each names the other in `contrapartida`
-- (financeiro.codigo), so that changing or deleting one side of a transfer reaches the other and both
-- accounts stay right. NULL for every row that is not half of a transfer (and for transfers typed before
-- the column existed, whose sides were tied by nothing but their document). Both sides name each other,
-- so either is found from the other by its key.
ALTER TABLE financeiro ADD COLUMN IF NOT EXISTS contrapartida INT NULL;
