-- Statement imports as batches: each import (not the analysis read) is one row here, and every credit,
-- installment and line it writes names it, so that a batch can be found again and undone.

SET NAMES utf8mb4;

CREATE TABLE IF NOT EXISTS lote_extrato (
  lote           INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  arquivo        VARCHAR(255) NOT NULL,       -- the statement's file name
  sha256         CHAR(64) NOT NULL,           -- of the file's bytes: the same statement imported again
  seguradora     INT NULL,                    -- clientes.codigo of the chosen operator
  administradora INT NULL,                    -- adma.codigo of the chosen administrator
  layout         VARCHAR(40) NOT NULL,
  data_credito   DATE NOT NULL,               -- "Data Crédito"
  usuario        VARCHAR(20) NOT NULL,
  inicio         DATETIME NOT NULL,
  fim            DATETIME NULL,               -- null while running, or when the import stopped half-way
  linhas         INT NOT NULL DEFAULT 0,
  creditos       INT NOT NULL DEFAULT 0,
  total          DOUBLE NOT NULL DEFAULT 0,   -- sum of the credits
  desfeito_por   VARCHAR(20) NULL,
  desfeito_em    DATETIME NULL,               -- null while the batch stands
  KEY ix_lote_extrato_sha256 (sha256)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The installments a batch changed ('A') or deleted ('E'), each as it was just before, so that undoing
-- the batch puts back the very row (its code too). Installments the batch inserted carry its number in
-- docreceber.lote instead.
CREATE TABLE IF NOT EXISTS lote_extrato_parcela (
  lote        INT NOT NULL,
  acao        CHAR(1) NOT NULL,
  cod         INT NOT NULL,
  cliente     INT NOT NULL,
  tipo        VARCHAR(2) NOT NULL,
  doc         VARCHAR(20) NOT NULL,
  emissao     DATE NOT NULL,
  vencto      DATE NOT NULL,
  valor       DOUBLE NOT NULL,
  liquido     DOUBLE NULL,
  conta       VARCHAR(5) NULL,
  planoconta  VARCHAR(8) NULL,
  pgto        DATE NULL,
  valorpago   DOUBLE NULL,
  docorigem   VARCHAR(50) NULL,
  nf          VARCHAR(20) NULL,
  parc        INT NULL,
  producao    INT NULL,
  adma        INT NULL,
  empresa     INT NULL,
  juros       DOUBLE NULL,
  planojuros  VARCHAR(8) NULL,
  desconto    DOUBLE NULL,
  obsI        VARCHAR(100) NULL,
  atraso      DOUBLE NULL,
  valoratraso DOUBLE NULL,
  juros1      DOUBLE NULL,
  multa1      DOUBLE NULL,
  N_numero    DOUBLE NULL,
  lote_anterior INT NULL,                     -- docreceber.lote before the batch
  PRIMARY KEY (lote, cod)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The batch a credit (or its reversal), an installment or a statement line was written by; null for
-- every row written otherwise.
ALTER TABLE conta_produtor ADD COLUMN IF NOT EXISTS lote INT NULL;
CREATE INDEX IF NOT EXISTS ix_conta_produtor_lote ON conta_produtor (lote);
ALTER TABLE docreceber ADD COLUMN IF NOT EXISTS lote INT NULL;
CREATE INDEX IF NOT EXISTS ix_docreceber_lote ON docreceber (lote);
ALTER TABLE retorno ADD COLUMN IF NOT EXISTS lote INT NULL;
