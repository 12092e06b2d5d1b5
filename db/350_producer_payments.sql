-- The producers' payment runs. A run of a payment date pays each producer once: one row here per producer
-- paid, naming the ledger debit and the cash outflow the run wrote, so that running the same date again
-- takes back exactly those rows (never a bill paid that day nor a cash row typed by hand).
CREATE TABLE IF NOT EXISTS pagamento_repasse (
  codigo        INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  data          DATE NOT NULL,         -- the payment date
  repasse       INT NOT NULL,          -- fornecedores.codigo of the producer paid
  valor         DOUBLE NOT NULL,       -- the amount paid
  lancamento    INT NULL,              -- conta_produtor.codigo of the payment's debit
  financeiro    INT NULL,              -- financeiro.codigo of the cash outflow
  operador      VARCHAR(20) NULL,
  data_operacao DATE NULL,
  hora_operacao VARCHAR(8) NULL,
  KEY ix_pagamento_repasse_data (data, repasse),
  KEY ix_pagamento_repasse_lancamento (lancamento)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The ledger entries a payment settled (its debit among them), marked "S" in conta_produtor.pago: the key
-- lets an entry be settled by one payment only, whatever runs meet at once.
CREATE TABLE IF NOT EXISTS pagamento_repasse_lanc (
  lancamento    INT NOT NULL PRIMARY KEY,  -- conta_produtor.codigo
  pagamento     INT NOT NULL,              -- pagamento_repasse.codigo
  pago_anterior VARCHAR(1) NULL,           -- conta_produtor.pago before the payment, given back on undo
  KEY ix_pagamento_repasse_lanc_pagamento (pagamento)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
