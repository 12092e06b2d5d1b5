-- The production reports of the individual and Adesão sales filter by the day a sale was keyed in
-- ("Cadastro") within its line of business. Harmless when the index is already there.
CREATE INDEX IF NOT EXISTS ix_tipo_data_operacao ON seguros (tipo, data_operacao);
