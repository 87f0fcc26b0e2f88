-- The web shop's seven catalogue tables, for the tests and the demo: MariaDB / MySQL, utf8mb4, InnoDB.
-- Columns in the order the program writes them. The shop's real schema is its own; the types here are
-- ours, chosen so that every value the program sends fits. No keys: the upload may send repeated rows.
-- Running this file replaces the tables (their rows are lost).

DROP TABLE IF EXISTS cuentas, catalogos, rubros, vendedores, clientes, articulos, precios;

CREATE TABLE cuentas (
  idcliente VARCHAR(50),
  nombre VARCHAR(255),
  telefono VARCHAR(100),
  email VARCHAR(255),
  whatsapp VARCHAR(100),
  direccion VARCHAR(255),
  logo VARCHAR(255)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE catalogos (
  idCatalogo INT,
  idcliente VARCHAR(50),
  descripcion VARCHAR(255),
  idrubro VARCHAR(20),
  nombre_rubro VARCHAR(255),
  observaciones VARCHAR(255),
  vigencia_desde VARCHAR(10),
  vigencia_hasta VARCHAR(10),
  idArticulo VARCHAR(50),
  precio DECIMAL(19,4),
  preciooferta DECIMAL(19,4),
  precio_original DECIMAL(19,4),
  idlista VARCHAR(20),
  porc_descuento DECIMAL(19,4)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE rubros (
  idrubro VARCHAR(20),
  descripcion VARCHAR(255)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE vendedores (
  idvendedor VARCHAR(20),
  nombre VARCHAR(255),
  clave VARCHAR(255)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE clientes (
  codigo VARCHAR(50),
  codigoopcional VARCHAR(50),
  razon_social VARCHAR(255),
  calle VARCHAR(255),
  numero INT,
  piso VARCHAR(50),
  departamento VARCHAR(50),
  localidad VARCHAR(255),
  numero_documento VARCHAR(50),
  iva VARCHAR(20),
  clase INT,
  descuento DECIMAL(19,4),
  idvendedor VARCHAR(20),
  telefono VARCHAR(100),
  mail VARCHAR(255),
  idlista VARCHAR(20),
  idvendedor1 VARCHAR(20),
  idvendedor2 VARCHAR(20),
  idvendedor3 VARCHAR(20),
  idvendedor4 VARCHAR(20),
  idvendedor5 VARCHAR(20),
  idvendedor6 VARCHAR(20),
  clave VARCHAR(255)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE articulos (
  idarticulo VARCHAR(50),
  descripcion VARCHAR(255),
  idrubro VARCHAR(20),
  impuestos DECIMAL(19,4),
  tasaiva DECIMAL(19,4),
  exento VARCHAR(10),
  precio1 DECIMAL(19,4),
  precio2 DECIMAL(19,4),
  precio3 DECIMAL(19,4),
  precio4 DECIMAL(19,4),
  precio5 DECIMAL(19,4),
  precio6 DECIMAL(19,4),
  precio7 DECIMAL(19,4),
  precio8 DECIMAL(19,4),
  precio9 DECIMAL(19,4),
  precio10 DECIMAL(19,4),
  idlista VARCHAR(20),
  cant_propuesta DECIMAL(19,4),
  fhultimocosto VARCHAR(19),
  codbarra VARCHAR(50)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE precios (
  idlista VARCHAR(20),
  nombre VARCHAR(255),
  idarticulo VARCHAR(50),
  precio1 DECIMAL(19,4),
  precio2 DECIMAL(19,4),
  precio3 DECIMAL(19,4),
  precio4 DECIMAL(19,4),
  precio5 DECIMAL(19,4),
  precio6 DECIMAL(19,4),
  precio7 DECIMAL(19,4),
  precio8 DECIMAL(19,4),
  precio9 DECIMAL(19,4),
  precio10 DECIMAL(19,4)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
